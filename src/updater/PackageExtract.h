#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vidmill {

// What a package may hold at most. A release is a few hundred files and some hundred
// megabytes; anything far beyond that is a damaged or hostile package.
constexpr std::size_t kMaxPackageEntries = 20000;
constexpr std::int64_t kMaxUnpackedBytes = std::int64_t{3} << 30;  // 3 GiB

struct ExtractLimits {
    std::size_t entries = kMaxPackageEntries;
    std::int64_t bytes = kMaxUnpackedBytes;  // of all files together, as declared and as unpacked
};

// Unpacks an update package (a zip or tar archive, compressed or not, of paths
// relative to the program folder) into the folder. Every entry is checked first: one
// that would land outside the folder (an absolute path, "..", a link pointing out, a
// path through a link of the package or of the folder) or that is not a file, folder
// or link refuses the whole package, and nothing is written. Each file is written
// under a temporary name and renamed into place, so a running program keeps its old
// file; at the end every entry is checked to stand as packaged. afterEntry runs after
// each entry written; a package with an entry named (in any case) as one of reserved,
// or lying under one, is refused, and so is one with more entries or more bytes than
// limits allow (the bytes are counted as declared and again as they come out). Files
// are written 0755 when the package marks any of them executable and 0644 otherwise,
// folders 0755: no set-id, sticky or group/world write bits are kept. False with a message in error on failure; what was
// written by then stays, so the updater unpacks into a stage folder, never into the
// program folder.
bool ExtractPackage(const std::filesystem::path& archive, const std::filesystem::path& folder, std::string& error,
                    const std::function<void()>& afterEntry = {}, const std::vector<std::string>& reserved = {}, const ExtractLimits& limits = {});

}  // namespace vidmill
