#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vidmill::utf8 {

// Strict UTF-8: no stray continuation bytes, no cut-off or overlong sequences,
// no surrogates, nothing above U+10FFFF.
bool IsValid(std::string_view bytes);

// Appends one code point; invalid ones (surrogates, above U+10FFFF) become U+FFFD.
void Append(std::string& out, char32_t cp);

// Decodes text; bytes that do not form a valid sequence become U+FFFD each.
std::u32string Decode(std::string_view text);

// Number of code points in valid UTF-8 text (continuation bytes are not counted).
size_t CountChars(std::string_view text);

// The leading part of valid UTF-8 text holding at most maxChars code points.
std::string_view Prefix(std::string_view text, size_t maxChars);

}  // namespace vidmill::utf8
