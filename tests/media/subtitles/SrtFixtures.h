#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vidmill::test {

// Encodes text (code points) the ways subtitle files come.
std::string EncodeUtf8(std::u32string_view text);
std::string EncodeUtf16(std::u32string_view text, bool bigEndian, bool byteOrderMark);
// Windows-1252 for the Latin-1 letters the fixtures use (code points below 0x100).
std::string EncodeLatin1(std::u32string_view text);

// Writes bytes to dir/name and returns the path.
std::filesystem::path WriteFixture(const std::filesystem::path& dir, const std::string& name, const std::string& bytes);

// A small valid SRT file with one entry from 1 s to 2 s reading text.
std::string OneEntrySrt(const std::string& text);

}  // namespace vidmill::test
