#pragma once

#include <chrono>

namespace vidmill::worker {

// How long a worker serves: it retires (exits once its job has ended) after this many
// jobs, or once its private memory, with what the jobs freed given back to the system,
// has grown by more than this since it was forked, so that what jobs leak stays
// bounded; the launcher retires one that has waited this long for a job. What a job
// freed is given back when the worker's private memory has grown by more than the
// trim size.
struct WorkerBounds {
    int jobs = 100;
    long growthKb = 64 * 1024;
    std::chrono::milliseconds idle{5000};
    long trimKb = 16 * 1024;
};

// Runs the jobs of a worker the launcher forked: the first on the job socket
// (kWorkerSocket), then, while each completes and the worker is within its bounds, the
// next one the launcher hands it on its control socket (kControlSocket), each after
// the job socket of the last is closed and the memory it freed given back. A job that
// does not complete (failed, ended, stopped) is the worker's last. Returns the exit
// code.
int RunWorkerJobs(const WorkerBounds& bounds);

}  // namespace vidmill::worker
