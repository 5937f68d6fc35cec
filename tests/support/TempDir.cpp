#include "TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace vidmill::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vidmill-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    // The folder sits in a folder of its own, so what a test puts beside it (an update's
    // stage folder) goes with it, and a lock on its parent is never another test's.
    root_ = pattern;
    path_ = root_ / "folder";
    std::filesystem::create_directory(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadLogText(const std::filesystem::path& file) {
    const std::string bytes = ReadFileBytes(file);
    return bytes.find('\0') == std::string::npos ? bytes : "<not UTF-8>";
}

}  // namespace vidmill::test
