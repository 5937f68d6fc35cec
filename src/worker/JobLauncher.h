#pragma once

namespace vidmill::worker {

// Serves the task manager that started this process over the socket: forks one worker
// per job it is handed (the job's socket comes with the request), each running the job
// in a process of its own that dies with the launcher, kills workers on request, and
// tells each job's socket how its worker ended. The libraries are loaded once, here,
// so that a worker costs a fork. Returns the exit code once the task manager has gone,
// after killing the workers still running.
int RunJobLauncher(int socket);

}  // namespace vidmill::worker
