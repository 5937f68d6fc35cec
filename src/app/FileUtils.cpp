#include "FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vidmill {

namespace {

namespace fs = std::filesystem;

// Creates the file empty when nothing has the name yet. 1 created, 0 name taken,
// -1 error.
int CreateExclusive(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return 1;
    }
    return errno == EEXIST ? 0 : -1;
}

int CollectInto(const fs::path& folder, std::vector<std::string>& files) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        return -2;
    }
    int count = 0;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        const bool hidden = entry.filename().string().starts_with('.');
        if (it->is_directory(ec)) {
            // Links to folders are not followed, so a link loop cannot recurse.
            if (!it->is_symlink(ec)) {
                const int sub = CollectInto(entry, files);
                count += sub > 0 ? sub : 0;
            }
        } else if (!hidden) {
            files.push_back(entry.string());
            ++count;
        }
    }
    return ec ? -2 : count;
}

}  // namespace

bool FileExists(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        return true;
    }
    return errno != ENOENT && errno != ENOTDIR;
}

int CollectFiles(const fs::path& folder, std::vector<std::string>& files) {
    std::string text = folder.string();
    while (!text.empty() && text.back() == '/') {
        text.pop_back();
    }
    if (text.empty()) {
        return -1;
    }
    return CollectInto(text, files);
}

bool CreateDirectoryPath(const std::string& path, bool strict) {
    const size_t first = path.find('/');
    if (first == std::string::npos) {
        return false;
    }
    for (size_t pos = path.find('/', first + 2); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        if (::mkdir(path.substr(0, pos).c_str(), 0777) != 0 && strict) {
            return false;
        }
    }
    return ::mkdir(path.c_str(), 0777) == 0;
}

namespace {

struct OwnTempFiles {
    std::mutex mutex;
    std::vector<std::string> paths;
};

OwnTempFiles& TheOwnTempFiles() {
    static OwnTempFiles files;
    return files;
}

}  // namespace

std::string MakeTempFile() {
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    if (ec) {
        return {};
    }
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "sqv%X.tmp", static_cast<unsigned>(random() & 0xFFFFF));
        const std::string path = (folder / name).string();
        const int result = CreateExclusive(path);
        if (result == 1) {
            OwnTempFiles& own = TheOwnTempFiles();
            std::lock_guard lock(own.mutex);
            own.paths.push_back(path);
            return path;
        }
        if (result < 0) {
            return {};
        }
    }
    return {};
}

void DeleteOwnTempFiles() {
    OwnTempFiles& own = TheOwnTempFiles();
    std::lock_guard lock(own.mutex);
    for (const std::string& path : own.paths) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    own.paths.clear();
}

std::string FirstFreeName(const std::string& path, const std::function<int(const std::string&)>& claim,
                          std::error_code* error) {
    // The counter goes before the file name's extension; a point in a folder name is
    // not an extension.
    const size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && slash != std::string::npos && dot < slash) {
        dot = std::string::npos;
    }
    const std::string base = dot == std::string::npos ? path : path.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    std::string candidate = path;
    for (int counter = 1;; ++counter) {
        // Any other answer than "taken" or "claimed" ends the search: the next name
        // would meet it too.
        const int claimed = claim(candidate);
        if (claimed == 1) {
            return candidate;
        }
        if (claimed < 0 || counter == std::numeric_limits<int>::max()) {
            if (error != nullptr) {
                *error = std::error_code(claimed < 0 ? errno : EEXIST, std::generic_category());
            }
            return {};
        }
        candidate = base + " (" + std::to_string(counter) + ")" + extension;
    }
}

std::string MakeUniqueFileName(const std::string& path, std::error_code* error) {
    return FirstFreeName(
        path,
        [](const std::string& candidate) {
            // Anything under the name (file or folder) makes it taken; the exclusive
            // create closes the gap between the test and the creation.
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0) {
                return 0;
            }
            return errno == ENOENT ? CreateExclusive(candidate) : -1;
        },
        error);
}

bool CreateFileExclusively(const std::string& path, std::error_code* error) {
    if (CreateExclusive(path) == 1) {
        return true;
    }
    if (error != nullptr) {
        *error = std::error_code(errno, std::generic_category());
    }
    return false;
}

bool MoveWithoutReplacing(const std::string& from, const std::string& to, std::error_code* error) {
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: a hard link fails on a taken
        // name just as well; one without hard links gets the check and a plain rename.
        result = ::link(from.c_str(), to.c_str());
        if (result == 0) {
            ::unlink(from.c_str());
        } else if (errno != EEXIST) {
            struct stat st {};
            if (::lstat(to.c_str(), &st) == 0) {
                errno = EEXIST;
            } else {
                result = ::rename(from.c_str(), to.c_str());
            }
        }
    }
    if (result != 0 && error != nullptr) {
        *error = std::error_code(errno, std::generic_category());
    }
    return result == 0;
}

int DeletePathSilently(const std::string& path) {
    std::string target = path;
    if (!target.empty() && target.back() == '/') {
        target.pop_back();
    }
    std::error_code ec;
    fs::remove_all(target, ec);
    return 0;
}

}  // namespace vidmill
