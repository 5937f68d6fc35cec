/*
 * Turns the server's description file into an UpdateOffer, and holds the rules for version texts
 * and release notes. ReadUpdateDescription first settles the version, then picks the full or
 * partial package by comparing the running version with MinVersion, and last demands the values
 * that tie the offer to one package. ReadUpdateDescribe reads the notes separately, from the same
 * file.
 */
#include "UpdateDescription.h"

#include "app/IniFile.h"
#include "app/TextCodec.h"
#include "i18n/Utf8Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace vidmill {

namespace {

constexpr size_t kMaxDescribeChars = 4096;
constexpr size_t kMaxFieldChars = 1024;
constexpr size_t kMaxVersionParts = 4;
constexpr size_t kMaxVersionDigits = 9;
constexpr size_t kSha256HexDigits = 64;

// Cuts text to at most maxChars code points (invalid bytes count as one each).
std::string LimitChars(std::string_view text, size_t maxChars) {
    // Counting decoded code points and not bytes keeps the cut from splitting a multi-byte
    // character.
    const std::u32string decoded = utf8::Decode(text);
    std::string out;
    for (size_t i = 0; i < decoded.size() && i < maxChars; ++i) {
        utf8::Append(out, decoded[i]);
    }
    return out;
}

std::string ExpandEscapes(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only \n and \t are escapes. There is no escape for the backslash itself, so two
        // backslashes and an n give one backslash and a line break.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 't')) {
            out += text[i + 1] == 'n' ? "\n" : "    ";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsHexDigest(std::string_view text, size_t digits) {
    // The unsigned char parameter matters: isxdigit is undefined for the negative values a plain
    // char can hold.
    return text.size() == digits && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// The number must fill the whole text: "12 kB", an empty text and an overflow all give 0. A minus
// sign is accepted, so callers have to check the range.
std::int64_t ParseCount(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

bool IsVersionText(std::string_view text) {
    size_t parts = 0;
    while (true) {
        const size_t dot = text.find('.');
        // Without a dot, find gives npos and the part is the rest of the text. For "5.7." the
        // third part is empty, which refuses the trailing dot.
        const std::string_view part = text.substr(0, dot);
        if (part.empty() || part.size() > kMaxVersionDigits ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }) ||
            ++parts > kMaxVersionParts) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        text.remove_prefix(dot + 1);
    }
}

bool VersionTextBefore(std::string_view a, std::string_view b) {
    const std::u16string wideA = Utf8ToUtf16(a);
    const std::u16string wideB = Utf8ToUtf16(b);
    // The order is by characters and not by number: "5.10" sorts before "5.9", since '1' comes
    // before '9'.
    return std::lexicographical_compare(wideA.begin(), wideA.end(), wideB.begin(), wideB.end());
}

int ReadUpdateDescription(const std::filesystem::path& file, const std::string& curversion, UpdateOffer& offer,
                          std::string& reason) {
    const IniFile ini(file);
    const auto field = [&ini](const char* section, const char* key) {
        return LimitChars(ini.GetString(section, key), kMaxFieldChars);
    };
    offer = UpdateOffer{};
    offer.LatestVersion = field("UpdateInfo", "LatestVersion");
    offer.MinVersion = field("UpdateInfo", "MinVersion");
    offer.BuildDate = field("UpdateInfo", "BuildDate");
    offer.Importance = ini.GetInt("UpdateInfo", "Importance", 0);
    offer.expires = ParseCount(field("UpdateInfo", "Expires"));
    // Checked before the form of the version, so a file with no version gives kDescriptionUnusable
    // and leaves reason untouched.
    if (offer.LatestVersion.empty()) {
        return kDescriptionUnusable;
    }
    if (!IsVersionText(offer.LatestVersion)) {
        reason = "the offered version is not a version number";
        return kDescriptionRefused;
    }
    if (offer.LatestVersion == curversion) {
        return kDescriptionNoUpdate;
    }
    offer.fullSetup = VersionTextBefore(curversion, offer.MinVersion);
    const char* section = offer.fullSetup ? "FullSetup" : "Partial";
    offer.packageUri = field(section, "URI");
    offer.packageMd5 = field(section, "MD5");
    offer.packageSha256 = field(section, "SHA256");
    offer.packageSize = ParseCount(field(section, "Size"));
    if (offer.packageUri.empty() || offer.packageSize <= 0 || !IsHexDigest(offer.packageSha256, kSha256HexDigits)) {
        reason = "the description does not bind the package's name, size and SHA-256 digest";
        return kDescriptionRefused;
    }
    return kDescriptionUpdate;
}

std::string ReadUpdateDescribe(const std::filesystem::path& file, std::uint32_t localeId) {
    const IniFile ini(file);
    char key[8];
    // Locale 0x0409 has the low byte 0x09 and so reads the key "0x09".
    std::snprintf(key, sizeof key, "0x%02x", localeId & 0xFFu);
    std::string text = ini.GetString("Describe", key);
    if (text.empty()) {
        text = ini.GetString("Describe", "0x00");
    }
    // The cut comes before the expansion and counts an escape as the two characters it is written
    // with.
    return ExpandEscapes(LimitChars(text, kMaxDescribeChars));
}

}  // namespace vidmill
