#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vidmill {

// Lays out serialised XML with every element on a line of its own, indented by one tab
// per nesting level, CR LF line ends; an element holding only text stays on one line.
// Works on bytes (UTF-8 safe). The input is expected to start with the declaration.
std::string ReformatXmlBytes(std::string_view bytes);

// Rewrites a file with ReformatXmlBytes. Files shorter than 3 bytes or unreadable are
// left alone. False when the file could not be read or rewritten.
bool ReformatFile(const std::filesystem::path& file);

}  // namespace vidmill
