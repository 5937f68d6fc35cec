/*
 * Renames an unreadable file to the first free numbered name beside it. SetDamagedFileAside holds
 * the save lock across both the damage check and the rename, and lets the rename itself report a
 * taken name, so no separate existence test is needed.
 */
#include "DamagedFile.h"

#include "Log.h"
#include "i18n/SaveLock.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vidmill {

namespace {

constexpr int kMostKeptCopies = 1000;

// Renames without replacing an existing file; false with errno EEXIST when the name is
// taken. File systems without the no-replace rename get a hard link and an unlink.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Only these two codes mean the flag or call is unsupported; other errors go to the caller,
    // which reads errno.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // link also fails with EEXIST on a taken name. The old name goes only after the new one
    // exists.
    return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
}

}  // namespace

std::filesystem::path DamagedFileName(const std::filesystem::path& file, int number) {
    std::string name = file.string() + ".damaged";
    if (number > 1) {
        name += "." + std::to_string(number);
    }
    return name;
}

std::optional<std::filesystem::path> SetDamagedFileAside(
    const std::filesystem::path& file, const std::function<bool(const std::filesystem::path&)>& isDamaged) {
    const SaveLock lock(file);
    if (!lock.held() || !isDamaged(file)) {
        return std::nullopt;
    }
    for (int number = 1; number <= kMostKeptCopies; ++number) {
        const std::filesystem::path kept = DamagedFileName(file, number);
        if (RenameNoReplace(file, kept)) {
            WriteLog("%s could not be read; it was kept as %s and defaults are used.\n", file.c_str(), kept.c_str());
            return kept;
        }
        // Only a taken name is worth another number; other errors end the search.
        if (errno != EEXIST) {
            break;
        }
    }
    WriteLog("%s could not be read and could not be kept aside; it is left as it is.\n", file.c_str());
    return std::nullopt;
}

}  // namespace vidmill
