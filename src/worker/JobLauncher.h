#pragma once

#include "worker/WorkerJobs.h"

namespace vidmill::worker {

// Serves the task manager that started this process over the socket: runs each job it
// is handed (the job's socket comes with the request) in a worker of its own that dies
// with the launcher, either a worker whose last job completed and that waits for
// another, or one forked for it; kills a job's worker on request, and tells each job's
// socket how its worker ended when it ended with the job. Workers serve within the
// bounds. The libraries are loaded once, here, so that a new worker costs a fork.
// Returns the exit code once the task manager has gone, after killing the workers.
int RunJobLauncher(int socket, const WorkerBounds& bounds);

}  // namespace vidmill::worker
