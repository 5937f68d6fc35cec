#include "UpdateDescription.h"

#include "app/IniFile.h"
#include "app/TextCodec.h"
#include "i18n/Utf8Text.h"

#include <algorithm>
#include <cstdio>

namespace vidmill {

namespace {

constexpr size_t kMaxDescribeChars = 4096;

// Cuts text to at most maxChars code points (invalid bytes count as one each).
std::string LimitChars(std::string_view text, size_t maxChars) {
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
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 't')) {
            out += text[i + 1] == 'n' ? "\n" : "    ";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

bool VersionTextBefore(std::string_view a, std::string_view b) {
    const std::u16string wideA = Utf8ToUtf16(a);
    const std::u16string wideB = Utf8ToUtf16(b);
    return std::lexicographical_compare(wideA.begin(), wideA.end(), wideB.begin(), wideB.end());
}

int ReadUpdateDescription(const std::filesystem::path& file, const std::string& curversion, UpdateOffer& offer) {
    const IniFile ini(file);
    offer = UpdateOffer{};
    offer.LatestVersion = ini.GetString("UpdateInfo", "LatestVersion");
    offer.MinVersion = ini.GetString("UpdateInfo", "MinVersion");
    offer.BuildDate = ini.GetString("UpdateInfo", "BuildDate");
    offer.Importance = ini.GetInt("UpdateInfo", "Importance", 0);
    if (offer.LatestVersion.empty()) {
        return -1;
    }
    if (offer.LatestVersion == curversion) {
        return 0;
    }
    offer.fullSetup = VersionTextBefore(curversion, offer.MinVersion);
    const char* section = offer.fullSetup ? "FullSetup" : "Partial";
    offer.packageUri = ini.GetString(section, "URI");
    offer.packageMd5 = ini.GetString(section, "MD5");
    offer.packageSignature = ini.GetString(section, "Signature");
    return 1;
}

std::string ReadUpdateDescribe(const std::filesystem::path& file, std::uint32_t localeId) {
    const IniFile ini(file);
    char key[8];
    std::snprintf(key, sizeof key, "0x%02x", localeId & 0xFFu);
    std::string text = ini.GetString("Describe", key);
    if (text.empty()) {
        text = ini.GetString("Describe", "0x00");
    }
    return ExpandEscapes(LimitChars(text, kMaxDescribeChars));
}

}  // namespace vidmill
