/*
 * Gives a file a quote-free name where its path needs one.
 */
#include "jobs/SourceAlias.h"

#include <fcntl.h>
#include <unistd.h>

namespace vidmill {

SourceAlias::SourceAlias(const std::string& source) : path_(source) {
    if (source.find('"') == std::string::npos) {
        return;
    }
    // If opening fails, path_ keeps the original name. Descriptor 7 would give "/proc/self/fd/7".
    fd_ = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0) {
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
}

SourceAlias::~SourceAlias() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace vidmill
