/*
 * Swaps two folders with a single rename call and flushes their file system to the disk.
 */
#include "FolderExchange.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vidmill {

bool ExchangeFolders(const std::filesystem::path& a, const std::filesystem::path& b, std::string& error) {
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) {
        error = "cannot swap " + a.string() + " and " + b.string() + ": " + std::strerror(errno);
        return false;
    }
    // Flushed after the swap so that the exchanged names reach the disk too; both folders share
    // one file system, so either path serves.
    SyncFileSystem(a);
    return true;
}

void SyncFileSystem(const std::filesystem::path& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        syncfs(descriptor);
        close(descriptor);
    }
}

}  // namespace vidmill
