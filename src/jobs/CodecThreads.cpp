#include "jobs/CodecThreads.h"

#include <algorithm>
#include <thread>

namespace vidmill {

int CodecThreadsPerJob(int jobsAtOnce, int cores) {
    if (jobsAtOnce <= 1) {
        return 0;
    }
    return std::max(1, cores / jobsAtOnce);
}

int CodecThreadsPerJob(int jobsAtOnce) {
    return CodecThreadsPerJob(jobsAtOnce, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace vidmill
