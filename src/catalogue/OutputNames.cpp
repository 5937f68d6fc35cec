#include "catalogue/OutputNames.h"

#include "app/FileInUse.h"
#include "app/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vidmill {
namespace {

namespace fs = std::filesystem;

// The output split at its folder and at the last '.' of its file name.
struct NameParts {
    std::string folder;     // with its trailing '/', or empty
    std::string stem;       // the file name up to its extension
    std::string extension;  // from the '.' on, or empty
};

NameParts SplitName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) {
        dot = path.size();
    }
    return {path.substr(0, nameStart), path.substr(nameStart, dot - nameStart), path.substr(dot)};
}

// True when name is "<stem> - <digits><extension>".
bool IsPieceOf(std::string_view name, const NameParts& parts) {
    const std::string prefix = parts.stem + " - ";
    if (!name.starts_with(prefix) || !name.ends_with(parts.extension)) {
        return false;
    }
    const std::string_view number =
        name.substr(prefix.size(), name.size() - prefix.size() - parts.extension.size());
    return !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos;
}

// True when the folder holds a numbered piece of the output, complete or partial.
// An error listing the folder counts as found: the name is then not chosen.
bool AnyPieceExists(const std::string& output) {
    const NameParts parts = SplitName(output);
    const std::string partialEnd = ".partial" + parts.extension;
    std::error_code error;
    const fs::path folder = parts.folder.empty() ? fs::path(".") : fs::path(parts.folder);
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsPieceOf(name, parts)) {
            return true;
        }
        // ".<stem> - NN.partial<extension>"
        if (name.size() > partialEnd.size() && name.starts_with('.') && name.ends_with(partialEnd)) {
            const std::string inner = name.substr(1, name.size() - 1 - partialEnd.size());
            if (IsPieceOf(inner + parts.extension, parts)) {
                return true;
            }
        }
    }
    return static_cast<bool>(error);
}

// 1 nothing exists under the path, 0 something does, -1 it cannot be told (errno).
int PathFree(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        return 0;
    }
    return errno == ENOENT ? 1 : -1;
}

// How long a partial file that no job holds in use must have been left alone before it
// counts as a killed run's: a reservation is made just before its job takes it.
constexpr int kLeftBehindSeconds = 10;

// Deletes the partial file when a killed run left it: a file, held in use by no job
// (a running job holds its partial file in use), not written for a while. True when
// it is gone.
bool RemoveLeftBehind(const std::string& partial) {
    struct stat st {};
    if (::lstat(partial.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        std::time(nullptr) - st.st_mtime < kLeftBehindSeconds || FileHeldInUse(partial)) {
        return false;
    }
    return ::unlink(partial.c_str()) == 0;
}

}  // namespace

bool IsSplitJob(std::string_view options) {
    return options.find("-t ") != std::string_view::npos || options.find("-fs ") != std::string_view::npos;
}

std::string PieceOutputName(const std::string& output, int piece) {
    const NameParts parts = SplitName(output);
    if (parts.extension.empty()) {
        return {};
    }
    char number[16];
    std::snprintf(number, sizeof number, "%.2d", piece);
    return parts.folder + parts.stem + " - " + number + parts.extension;
}

std::string FitOutputName(const std::string& output) {
    // "." + stem + " (NNN)" + " - NNNN" + ".partial" + extension
    constexpr size_t kAdded = 1 + 6 + 7 + 8;
    const NameParts parts = SplitName(output);
    if (parts.extension.size() + kAdded >= kLongestFileName) {
        return output;
    }
    const size_t room = kLongestFileName - kAdded - parts.extension.size();
    if (parts.stem.size() <= room) {
        return output;
    }
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(parts.stem[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 character
    }
    while (cut > 0 && (parts.stem[cut - 1] == ' ' || parts.stem[cut - 1] == '.')) {
        --cut;
    }
    return parts.folder + parts.stem.substr(0, cut) + parts.extension;
}

std::string PartialOutputName(const std::string& output) {
    const NameParts parts = SplitName(output);
    return parts.folder + "." + parts.stem + ".partial" + parts.extension;
}

std::string CreateWorkFile(const std::string& output, const std::string& extension, std::error_code* error) {
    const NameParts parts = SplitName(output);
    std::string path = parts.folder + "." + parts.stem + ".XXXXXX" + extension;
    const int fd = ::mkstemps(path.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        if (error != nullptr) {
            *error = std::error_code(errno, std::generic_category());
        }
        return {};
    }
    ::close(fd);
    return path;
}

std::string ReserveOutputName(const std::string& wanted, bool split, std::error_code* error) {
    return FirstFreeName(
        wanted,
        [split](const std::string& candidate) {
            const std::string partial = PartialOutputName(candidate);
            const int finalFree = PathFree(candidate);
            int partialFree = finalFree == 1 ? PathFree(partial) : 0;
            if (finalFree == 1 && partialFree == 0 && RemoveLeftBehind(partial)) {
                partialFree = 1;
            }
            if (finalFree < 0 || partialFree < 0) {
                return -1;
            }
            if (finalFree == 0 || partialFree == 0 || (split && AnyPieceExists(candidate))) {
                return 0;
            }
            // The exclusive create closes the gap between the checks and the creation;
            // a final name taken meanwhile gives the reservation back.
            std::error_code created;
            if (!CreateFileExclusively(partial, &created)) {
                errno = created.value();
                return created == std::errc::file_exists ? 0 : -1;
            }
            if (PathFree(candidate) == 1) {
                return 1;
            }
            ::unlink(partial.c_str());
            return 0;
        },
        error);
}

}  // namespace vidmill
