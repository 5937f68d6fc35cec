/*
 * Marks a file as in use by keeping a shared flock on it for an object's lifetime, and tells
 * whether such a mark exists by briefly trying an exclusive one.
 */
#include "app/FileInUse.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace vidmill {

FileInUse::FileInUse(const std::string& path) {
    // Without O_CLOEXEC a program started from here would inherit the descriptor and keep the lock
    // alive.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    if (::flock(descriptor, LOCK_SH | LOCK_NB) != 0) {
        ::close(descriptor);
        return;
    }
    descriptor_ = descriptor;
}

FileInUse::~FileInUse() { Release(); }

// Leaves -1 behind, so the moved-from object's destructor closes nothing.
FileInUse::FileInUse(FileInUse&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

FileInUse& FileInUse::operator=(FileInUse&& other) noexcept {
    if (this != &other) {
        Release();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

void FileInUse::Release() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

bool FileHeldInUse(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // A missing file is not in use; any other failure, such as EACCES, counts as held.
        return errno != ENOENT;
    }
    // An exclusive lock is refused while anyone holds the file in use.
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(descriptor);
    return held;
}

}  // namespace vidmill
