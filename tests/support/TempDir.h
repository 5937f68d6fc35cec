#pragma once

#include <filesystem>
#include <string>

namespace vidmill::test {

// A fresh folder under the system temporary folder, alone in a parent of its own,
// removed with everything in it (and beside it) when the object goes away.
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
    std::filesystem::path root_;
    std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);
// The program log's text (UTF-8). Empty when there is no log; a log that is not UTF-8
// text (it holds a NUL byte, as UTF-16 would) reads as "<not UTF-8>", so no test
// passes on a log in another encoding.
std::string ReadLogText(const std::filesystem::path& file);

}  // namespace vidmill::test
