#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vidmill {

// Called before each block of a file is read.
using BeforeBlock = std::function<void()>;

// The MD5 digest of the whole file as 32 lower-case hexadecimal digits; empty when the
// file cannot be read.
std::string FileMd5(const std::filesystem::path& file, const BeforeBlock& beforeBlock = {});

// Whether the file's MD5 is the published digest, in any case. An empty digest never
// matches, so an unreadable file never matches a missing one.
bool FileMatchesMd5(const std::filesystem::path& file, std::string_view published,
                    const BeforeBlock& beforeBlock = {});

}  // namespace vidmill
