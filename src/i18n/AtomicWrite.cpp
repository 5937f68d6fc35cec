/*
 * Replaces a file's contents in one step: the bytes go to a uniquely named sibling of the target,
 * and rename swaps it in only after mode, contents, sync and close have all succeeded.
 */
#include "AtomicWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vidmill {

mode_t ModeForNewFile() {
    // umask can be read only by setting it, so it is set to 0 and put straight back. A mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may take part of the bytes: if it takes 6 of 10, the next pass offers the last 4.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    return WriteFileAtomically(target, [bytes](int fd) { return WriteAllBytes(fd, bytes); });
}

bool WriteFileAtomically(const std::filesystem::path& target, const std::function<bool(int fd)>& write) {
    std::string temp = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    struct stat existing {};
    // mkstemp creates its file with mode 0600, so the wanted mode has to be set explicitly before
    // the rename.
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : ModeForNewFile();
    bool ok = ::fchmod(fd, mode) == 0 && write(fd) && ::fsync(fd) == 0;
    // close stands before ok so that the descriptor is released even when an earlier step failed.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0) {
        return true;
    }
    ::unlink(temp.c_str());
    return false;
}

}  // namespace vidmill
