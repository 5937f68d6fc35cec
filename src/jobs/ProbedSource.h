#pragma once

#include "jobs/SourceStamp.h"
#include "media/MediaInfo.h"

#include <atomic>
#include <string>

namespace vidmill {

// What probing a file for a task found: its media record and stamp, or why it gives no
// task. Made on any thread; a task is made from it on the task manager's.
struct ProbedSource {
    std::string path;
    bool probed = false;  // false: reason says why
    MediaInfo media;
    SourceStamp stamp;
    std::string reason;
};

// Probes the file (ProbeMediaInfo) and stamps it. A stop flag, when given, ends a probe
// that is still reading once it is set.
ProbedSource ProbeSource(const std::string& path, const std::atomic<bool>* stop = nullptr);

}  // namespace vidmill
