#pragma once

#include <cstdint>
#include <string>

namespace vidmill {

// The size and modification time of a source file, which tell a later start whether
// the file is still the one a task was made for.
struct SourceStamp {
    std::int64_t size = -1;     // -1: no regular file under the path
    std::int64_t modified = 0;  // nanoseconds since the epoch
};

SourceStamp StampOf(const std::string& path);

// kSourceUnchanged, kSourceGone (nothing, a folder, an unreadable disk) or
// kSourceChanged (another size or modification time) for the path against a stamp;
// a stamp of no regular file checks nothing (kSourceUnchanged).
int CheckSource(const std::string& path, const SourceStamp& recorded);

}  // namespace vidmill
