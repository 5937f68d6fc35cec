/*
 * Turns the text of one setting into a bool, an int, a string or a rectangle, and answers nullopt
 * for text that does not fit. Numbers go through WholeInteger, which accepts a text only when all
 * of it is one integer. Text settings go through Allowed, which picks the check for the given
 * TextRule. Nothing here keeps state, logs or substitutes a default, so the caller decides what
 * takes the place of a refused value.
 */
#include "SettingRules.h"

#include "i18n/AsciiCase.h"

#include <array>
#include <charconv>

namespace vidmill {

namespace {

constexpr std::string_view kBlank = " \t\r\n";
// Coordinates and sizes beyond this are no desktop's.
constexpr int kLargestCoordinate = 100000;

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// A whole text as a decimal integer with an optional sign.
std::optional<int> WholeInteger(std::string_view text) {
    // std::from_chars takes a leading '-' but no '+', so the plus is dropped first. Without the
    // second test "+-5" would then read as -5.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer has to reach the end of the text: "12abc" stops after 12 and is refused. A
    // number too large for an int is reported through error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool IsVersion(std::string_view text) {
    if (text.empty()) {
        return true;
    }
    // The loop runs while begin equals the size too, so a point at the end yields one more, empty
    // part: "5.6." gives "5", "6" and "", and is refused.
    size_t begin = 0;
    while (begin <= text.size()) {
        const size_t end = std::min(text.find('.', begin), text.size());
        const std::string_view part = text.substr(begin, end - begin);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        begin = end + 1;
    }
    return true;
}

// Only a whole part equal to ".." is refused: "a/../b" fails while "a..b" passes. The empty text
// passes as a single empty part.
bool IsPackageName(std::string_view text) {
    if (text.starts_with('/')) {
        return false;
    }
    size_t begin = 0;
    while (begin <= text.size()) {
        const size_t end = std::min(text.find('/', begin), text.size());
        if (text.substr(begin, end - begin) == "..") {
            return false;
        }
        begin = end + 1;
    }
    return true;
}

// substr shortens the count when text is shorter than prefix, so a short text simply compares
// unequal.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool IsWebAddress(std::string_view text) {
    return (StartsWithIgnoreCase(text, "https://") || StartsWithIgnoreCase(text, "http://")) &&
           text.find_first_of(" \t\r\n") == std::string_view::npos;
}

bool Allowed(std::string_view text, TextRule rule) {
    switch (rule) {
    case TextRule::kAny: return true;
    case TextRule::kNotEmpty: return !text.empty();
    case TextRule::kAbsolutePath: return text.starts_with('/');
    case TextRule::kLook: return text == "normal" || text == "aroma" || text == "simple";
    case TextRule::kVersion: return IsVersion(text);
    case TextRule::kPackageName: return IsPackageName(text);
    case TextRule::kWebAddress: return IsWebAddress(text);
    }
    return false;
}

bool IsRectSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == ':' || c == '/'; }

}  // namespace

std::optional<bool> ReadBoolSetting(std::string_view text) {
    text = Trim(text);
    if (EqualsIgnoreCase(text, "true")) {
        return true;
    }
    if (EqualsIgnoreCase(text, "false")) {
        return false;
    }
    return std::nullopt;
}

std::optional<int> ReadIntSetting(std::string_view text, const SettingRule& rule) {
    const std::optional<int> value = WholeInteger(Trim(text));
    if (!value || *value < rule.min || *value > rule.max) {
        return std::nullopt;
    }
    return value;
}

// The text is not trimmed, unlike numbers and bools: blanks belong to the value, and " /x" fails
// as an absolute path.
std::optional<std::string> ReadTextSetting(std::string_view text, const SettingRule& rule) {
    if (!Allowed(text, rule.text)) {
        return std::nullopt;
    }
    return std::string(text);
}

std::optional<IntRect> ReadRectSetting(std::string_view text) {
    std::array<int, 4> values{};
    size_t count = 0;
    size_t begin = 0;
    while (begin < text.size()) {
        // Separators are skipped one by one, so a run of them counts as one gap: "1, 2,,3/4" reads
        // as 1, 2, 3 and 4.
        if (IsRectSeparator(text[begin]) || text[begin] == '\r' || text[begin] == '\n') {
            ++begin;
            continue;
        }
        size_t end = begin;
        while (end < text.size() && !IsRectSeparator(text[end]) && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        const std::optional<int> value = WholeInteger(text.substr(begin, end - begin));
        // A fifth number is refused here, before it could be stored past the end of values.
        if (!value || count == values.size()) {
            return std::nullopt;
        }
        values[count++] = *value;
        begin = end;
    }
    if (count != values.size()) {
        return std::nullopt;
    }
    const IntRect rect{values[0], values[1], values[2], values[3]};
    if (rect == IntRect{-1, -1, -1, -1}) {
        return rect;
    }
    const auto plausible = [](int v) { return v >= -kLargestCoordinate && v <= kLargestCoordinate; };
    const bool onDesktop = plausible(rect.left) && plausible(rect.top) && plausible(rect.right) && plausible(rect.bottom);
    // Equal edges pass, so a rectangle of zero width or height is accepted; 10, 10, 5, 20 is
    // refused because right lies left of left.
    if (!onDesktop || rect.right < rect.left || rect.bottom < rect.top) {
        return std::nullopt;
    }
    return rect;
}

}  // namespace vidmill
