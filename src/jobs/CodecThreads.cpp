/*
 * Turns media details into relative work figures, and those into a codec thread count for a
 * starting job.
 */
#include "jobs/CodecThreads.h"

#include <algorithm>
#include <numeric>
#include <thread>

namespace vidmill {

double ConversionWork(const MediaInfo& media) {
    const double seconds = std::max(0.0, media.duration) / 1000000.0;
    const double pixels = media.hasVideo != 0 ? std::max(1.0, static_cast<double>(media.width) * media.height) : 1.0;
    return seconds * pixels;
}

double WorkLeft(double work, float progress) { return work * (1.0 - std::clamp(progress, 0.0f, 100.0f) / 100.0); }

int CodecThreadsForJob(double work, const std::vector<double>& othersLeft, int limit, int cores) {
    const int jobsAtOnce = std::min(limit, static_cast<int>(othersLeft.size()) + 1);
    if (jobsAtOnce <= 1) {
        return 0;
    }
    const double others = std::accumulate(othersLeft.begin(), othersLeft.end(), 0.0);
    // With limit 3 and others of 100 and 50, the bar is 150 / 2 = 75: work 80 gets 0, while work
    // 60 on 8 cores gets 8 / 3 = 2.
    if (work > others / (jobsAtOnce - 1)) {
        return 0;
    }
    // hardware_concurrency may return 0, which still gives one thread here.
    return std::max(1, cores / jobsAtOnce);
}

int CodecThreadsForJob(double work, const std::vector<double>& othersLeft, int limit) {
    return CodecThreadsForJob(work, othersLeft, limit, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace vidmill
