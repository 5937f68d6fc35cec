/*
 * Runs the probe on one path and keeps its outcome; only a probe that returns 0 is stamped, so a
 * failed one keeps the stamp's size of -1.
 */
#include "jobs/ProbedSource.h"

#include "media/ProbeMediaInfo.h"

namespace vidmill {

ProbedSource ProbeSource(const std::string& path, const std::atomic<bool>* stop) {
    ProbedSource source;
    source.path = path;
    source.probed = ProbeMediaInfo(path, source.media, &source.reason, stop) == 0;
    if (source.probed) {
        source.stamp = StampOf(path);
    }
    return source;
}

}  // namespace vidmill
