/*
 * Converts UTF-8 to UTF-16, writing each decoded code point as one unit, or as a surrogate pair
 * from U+10000 up.
 */
#include "TextCodec.h"

#include "i18n/Utf8Text.h"

namespace vidmill {

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char32_t cp : utf8::Decode(text)) {
        // U+1F600 leaves 0xF600 after the subtraction, which splits into 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

}  // namespace vidmill
