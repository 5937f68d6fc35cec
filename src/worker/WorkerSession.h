#pragma once

namespace vidmill::worker {

// Runs the one job the parent sends over the socket with the in-process encoder of its
// kind, reporting its progress, state, files and log lines as they change, acting on
// the parent's commands, and ending the job when the parent goes away. Returns the
// worker's exit code once the end is reported.
int RunWorkerSession(int socket);

}  // namespace vidmill::worker
