#include "SaveLock.h"

#include "AtomicWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vidmill {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

SaveLock::SaveLock(std::filesystem::path target) : target_(std::move(target)), temp_(target_.string() + ".tmp") {
    // The holder before us may have renamed the temporary into place or removed it
    // while we waited; the lock then sits on a file no longer under that name, and we
    // start again on the name's current file.
    for (;;) {
        const int fd = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            return;
        }
        int locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR) {
            locked = ::flock(fd, LOCK_EX);
        }
        struct stat held {};
        struct stat named {};
        if (locked == 0 && ::fstat(fd, &held) == 0 && ::stat(temp_.c_str(), &named) == 0 && SameFile(held, named)) {
            fd_ = fd;
            return;
        }
        ::close(fd);
        if (locked != 0) {
            return;
        }
    }
}

SaveLock::~SaveLock() { Release(); }

void SaveLock::Release() {
    if (fd_ < 0) {
        return;
    }
    ::unlink(temp_.c_str());
    ::close(fd_);
    fd_ = -1;
}

bool SaveLock::Commit(const std::function<bool(int fd)>& write) {
    if (fd_ < 0) {
        return false;
    }
    struct stat existing {};
    const mode_t mode = ::stat(target_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : ModeForNewFile();
    const bool ok = ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0 && ::fchmod(fd_, mode) == 0 &&
                    write(fd_) && ::fsync(fd_) == 0 && ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (ok) {
        ::close(fd_);
        fd_ = -1;
        return true;
    }
    Release();
    return false;
}

bool SaveLock::Commit(std::string_view bytes) {
    return Commit([bytes](int fd) { return WriteAllBytes(fd, bytes); });
}

}  // namespace vidmill
