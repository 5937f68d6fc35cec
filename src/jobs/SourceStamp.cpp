/*
 * Reduces a file to its size and modification time and compares such a pair with one recorded
 * earlier; a size of -1 means no regular file on either side.
 */
#include "jobs/SourceStamp.h"

#include "jobs/VideoTask.h"

#include <sys/stat.h>

namespace vidmill {

SourceStamp StampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    // Seconds and nanoseconds join in one number: 5 s and 20 ns give 5000000020.
    return {static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

int CheckSource(const std::string& path, const SourceStamp& recorded) {
    if (recorded.size < 0) {
        return kSourceUnchanged;  // nothing was recorded (no regular file): the probe decides
    }
    const SourceStamp now = StampOf(path);
    if (now.size < 0) {
        return kSourceGone;
    }
    return now.size == recorded.size && now.modified == recorded.modified ? kSourceUnchanged : kSourceChanged;
}

}  // namespace vidmill
