#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vidmill {

// Subtitle files larger than this are refused (kSubtitleReadFailed): real SRT
// files are far smaller, and the whole file is held in memory while parsing.
inline constexpr size_t kMaxSubtitleFileBytes = 16u * 1024u * 1024u;

// True when the bytes are UTF-16 little-endian text: a byte-order mark FF FE, or,
// without one, the pattern that mostly-ASCII text leaves (many zero bytes at odd
// offsets, few at even ones).
bool LooksLikeUtf16Le(std::string_view bytes);

// Turns the bytes of a subtitle file into UTF-8 text: UTF-16 (little-endian, or
// big-endian with its byte-order mark), valid UTF-8 with non-ASCII bytes, or else
// 8-bit text in legacyCharset (an iconv name). A leading U+FEFF is dropped and the
// text ends at the first NUL character. Returns 0 or kSubtitleDecodeFailed.
int DecodeSubtitleBytes(std::string_view bytes, const std::string& legacyCharset, std::string& text);

// Reads a whole file and decodes it as above. An empty file gives an empty text.
// Returns 0, kSubtitleOpenFailed, kSubtitleReadFailed or kSubtitleDecodeFailed.
int ReadSubtitleFile(const std::filesystem::path& path, const std::string& legacyCharset, std::string& text);

}  // namespace vidmill
