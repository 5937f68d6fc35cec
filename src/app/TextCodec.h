#pragma once

#include <string>
#include <string_view>

namespace vidmill {

// UTF-8 to UTF-16 code units; malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace vidmill
