#pragma once

namespace vidmill::worker {

// How a session ended.
struct SessionEnd {
    int exitCode = 0;              // the worker's, when it does not take another job
    bool takesAnotherJob = false;  // the job completed and the worker said it goes on
};

// Runs the one job the parent sends over the socket with the in-process encoder of its
// kind, reporting its progress, state, files and log lines as they change, acting on
// the parent's commands, and ending the job when the parent goes away. The job starts
// from the process's defaults whatever the jobs before it in this process set. A
// completed job's end report says that the worker takes another job when it may;
// returns once the end is reported and the job's encoder is gone.
SessionEnd RunWorkerSession(int socket, bool mayTakeAnotherJob);

}  // namespace vidmill::worker
