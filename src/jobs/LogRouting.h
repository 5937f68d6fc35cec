#pragma once

// Routing of library log lines and transcoder messages to the jobs they belong to:
// each line goes to the task text hook once for every job of a live registry whose
// encoder claims it (CEncoder::IsLogSource: the job's source, within the job's own
// log level when it set one, else the library's). Lines nobody claims, and lines
// while the hook is empty, are dropped.
namespace vidmill {

class EncoderRegistry;

// Called by every registry when it is made and destroyed. The first one also starts
// the libraries (the log callback included) and installs the router.
void AttachToLogRouting(const EncoderRegistry& registry);
void DetachFromLogRouting(const EncoderRegistry& registry);

}  // namespace vidmill
