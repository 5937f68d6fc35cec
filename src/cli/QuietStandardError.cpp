/*
 * Swaps descriptor 2 for /dev/null, so writes that bypass stdio are silenced too, and keeps a
 * duplicate of the original to write to and to restore.
 */
#include "cli/QuietStandardError.h"

#include <fcntl.h>
#include <unistd.h>

namespace vidmill::cli {

QuietStandardError::QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || nothing < 0) {
        if (nothing >= 0) {
            ::close(nothing);
        }
        return;
    }
    ::dup2(nothing, STDERR_FILENO);
    ::close(nothing);
    stream_ = ::fdopen(saved_, "w");
}

QuietStandardError::~QuietStandardError() {
    if (saved_ < 0) {
        return;
    }
    // Text still buffered must go out before the original descriptor is back, or it would show up
    // there.
    std::fflush(stderr);
    if (stream_ != nullptr) {
        std::fflush(stream_);
    }
    ::dup2(saved_, STDERR_FILENO);
    if (stream_ != nullptr) {
        std::fclose(stream_);  // closes saved_ too
    } else {
        ::close(saved_);
    }
}

}  // namespace vidmill::cli
