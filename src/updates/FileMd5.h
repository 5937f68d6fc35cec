#pragma once

#include <filesystem>
#include <string>

namespace vidmill {

// The MD5 digest of the whole file as 32 lower-case hexadecimal digits; empty when the
// file cannot be read (an empty text never matches a published digest).
std::string FileMd5(const std::filesystem::path& file);

}  // namespace vidmill
