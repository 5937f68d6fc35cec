#pragma once

namespace vidmill {

// Receives one line of conversion text (UTF-8) for the job with that id. Runs on the
// conversion thread that produced the line, so it must only hand the text on.
using TaskTextSink = void (*)(int jobId, const char* text);

// Installs the sink (nullptr empties the hook). The front end sets it at the end of a
// successful start-up; ExitInstance empties it.
void SetTaskTextHook(TaskTextSink sink);

// Passes a line to the installed sink; dropped while the hook is empty. Any thread.
void TaskTextHook(int jobId, const char* text);

}  // namespace vidmill
