#pragma once

#include <string>
#include <string_view>

namespace vidmill::cli {

// The text as a JSON string with its quotes: quotes, backslashes and control characters
// escaped, bytes that are not UTF-8 replaced by U+FFFD (file names need not be UTF-8).
std::string JsonString(std::string_view text);

}  // namespace vidmill::cli
