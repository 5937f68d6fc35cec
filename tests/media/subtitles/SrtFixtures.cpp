/*
 * Builds subtitle input for the tests: code points become bytes in a chosen encoding, and the
 * bytes go to a file unchanged. Strings serve as plain byte buffers here, so UTF-16 output may
 * hold zero bytes.
 */
#include "SrtFixtures.h"

#include "TempDir.h"
#include "i18n/Utf8Text.h"

namespace vidmill::test {

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (const char32_t cp : text) {
        utf8::Append(out, cp);
    }
    return out;
}

std::string EncodeUtf16(std::u32string_view text, bool bigEndian, bool byteOrderMark) {
    std::string out;
    const auto put = [&](char32_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    };
    if (byteOrderMark) {
        put(0xFEFF);
    }
    for (const char32_t cp : text) {
        // Code points above 0xFFFF need a surrogate pair. U+1F600 leaves 0xF600, whose upper bits
        // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

std::string EncodeLatin1(std::u32string_view text) {
    std::string out;
    for (const char32_t cp : text) {
        // Keeps the low byte only, so a code point of 0x100 or more would turn into another
        // character.
        out.push_back(static_cast<char>(cp));
    }
    return out;
}

std::filesystem::path WriteFixture(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir / name;
    WriteFileBytes(path, bytes);
    return path;
}

std::string OneEntrySrt(const std::string& text) {
    return "1\r\n00:00:01,000 --> 00:00:02,000\r\n" + text + "\r\n";
}

}  // namespace vidmill::test
