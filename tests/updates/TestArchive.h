#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vidmill::test {

// One entry of a package made for a test.
struct ArchiveItem {
    enum Kind { kFile, kFolder, kSymlink, kHardlink };
    std::string name;
    std::string content;  // a file's bytes, or a link's target
    Kind kind = kFile;
};

enum class ArchiveFormat { kZip, kTarGz };

// Writes the entries as an archive file and returns its bytes.
std::string WriteArchive(const std::filesystem::path& file, ArchiveFormat format, const std::vector<ArchiveItem>& items);

}  // namespace vidmill::test
