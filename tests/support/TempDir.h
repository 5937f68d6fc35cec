#pragma once

#include <filesystem>
#include <string>

namespace vidmill::test {

// A fresh folder under the system temporary folder, removed with everything in
// it when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as text with a trailing '/', the form program folders take.
    std::string folder() const { return path_.string() + "/"; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);
// The text of a UTF-16LE file behind its byte-order mark (the log), as ASCII: each
// character's low byte.
std::string ReadUtf16AsAscii(const std::filesystem::path& file);

}  // namespace vidmill::test
