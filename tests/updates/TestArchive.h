#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace vidmill::test {

// One entry of a package made for a test.
struct ArchiveItem {
    enum Kind { kFile, kFolder, kSymlink, kHardlink };
    std::string name;
    std::string content;  // a file's bytes, or a link's target
    Kind kind = kFile;
    unsigned mode = 0;  // permission bits; 0 gives the kind's usual ones
};

enum class ArchiveFormat { kZip, kTarGz, kTar };
const char* FormatName(ArchiveFormat format);
// Names the format in test output.
void PrintTo(ArchiveFormat format, std::ostream* out);

// Writes the entries as an archive file and returns its bytes.
std::string WriteArchive(const std::filesystem::path& file, ArchiveFormat format, const std::vector<ArchiveItem>& items);

// An uncompressed tar (kTar) whose entry of that name claims size bytes instead of the
// ones it holds, its header's checksum made to fit: a small package declaring a lot.
std::string DeclareTarSize(std::string tar, const std::string& name, std::uint64_t size);

}  // namespace vidmill::test
