#pragma once

#include "i18n/XmlDocument.h"

#include <climits>
#include <optional>
#include <string>
#include <string_view>

namespace vidmill {

// What a text setting may hold.
enum class TextRule {
    kAny,
    kNotEmpty,
    kAbsolutePath,   // a folder: starts with '/'
    kLook,           // "normal", "aroma" or "simple"
    kVersion,        // empty, or numbers separated by points ("5.6.0.0")
    kPackageName,    // empty, or a relative name without ".." (a file in the update folder)
    kWebAddress,     // http:// or https://, without blanks
};

// The values a setting read from a file may take: the ones the program itself stores.
struct SettingRule {
    int min = INT_MIN;
    int max = INT_MAX;
    TextRule text = TextRule::kAny;
};

// A setting's text as a value when it is one the rule allows, nullopt otherwise (blanks
// around numbers are allowed; anything else after them is not).
std::optional<bool> ReadBoolSetting(std::string_view text);
std::optional<int> ReadIntSetting(std::string_view text, const SettingRule& rule);
std::optional<std::string> ReadTextSetting(std::string_view text, const SettingRule& rule);
// Four integers apart by blanks, commas, colons or slashes: the "no position" marker
// -1, -1, -1, -1, or a rectangle of non-negative size on a plausible desktop.
std::optional<IntRect> ReadRectSetting(std::string_view text);

}  // namespace vidmill
