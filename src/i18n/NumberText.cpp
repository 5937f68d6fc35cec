/*
 * Reads and writes numbers in a way that does not depend on the user's locale. Integers are parsed
 * by hand and fixed-point output goes through to_chars, neither of which consults a locale, while
 * ParseDouble hands strtod_l an explicit "C" locale. ScopedNumericLocale serves code that uses the
 * thread's locale and switches it for the object's lifetime.
 */
#include "i18n/NumberText.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <locale.h>

namespace vidmill {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    // Higher than any digit of a base up to 36, so the digit loop stops at such a character.
    return 99;
}

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

}  // namespace

int ParseIntPrefix(std::string_view text, int base, size_t* used) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The prefix counts only if a hex digit follows. "0x1F" in base 0 gives 31, while in "0xg"
    // just the "0" is read.
    const bool hex_prefix = (base == 0 || base == 16) && i + 2 < text.size() && text[i] == '0' &&
                            (text[i + 1] == 'x' || text[i + 1] == 'X') && DigitValue(text[i + 2]) < 16;
    if (hex_prefix) {
        i += 2;
        base = 16;
    } else if (base == 0) {
        base = i < text.size() && text[i] == '0' ? 8 : 10;
    }
    // One more than INT_MAX, which is the magnitude of INT_MIN, so -2147483648 is still exact.
    // Clamping on every digit keeps value far from overflowing long long, and the loop still
    // consumes the remaining digits for *used.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long value = 0;
    const size_t first_digit = i;
    for (; i < text.size() && DigitValue(text[i]) < base; ++i) {
        value = value * base + DigitValue(text[i]);
        if (value > kLimit) {
            value = kLimit;
        }
    }
    if (used != nullptr) {
        *used = i > first_digit ? i : 0;
    }
    value = negative ? -value : value;
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(value < INT_MIN ? INT_MIN : value);
}

double ParseDouble(std::string_view text, size_t* used) {
    // A string_view need not end in a zero byte, which strtod_l requires.
    const std::string copy(text);
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, CLocale());
    if (used != nullptr) {
        *used = static_cast<size_t>(end - copy.c_str());
    }
    return value;
}

std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
    }
    std::array<char, 400> buffer{};
    // The largest double has 309 digits before the point; with a sign, the point and 60 decimals
    // that makes 371 characters, which fit the buffer.
    const int digits = decimals < 0 ? 0 : (decimals > 60 ? 60 : decimals);
    const std::to_chars_result result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, digits);
    return std::string(buffer.data(), result.ptr);
}

ScopedNumericLocale::ScopedNumericLocale() {
    const locale_t current = uselocale(nullptr);
    const locale_t base = duplocale(current);
    // On success newlocale takes over base, so only the result has to be freed. On failure base is
    // untouched and is freed below.
    const locale_t numeric = base != nullptr ? newlocale(LC_NUMERIC_MASK, "C", base) : nullptr;
    if (numeric == nullptr) {
        if (base != nullptr) {
            freelocale(base);
        }
        return;  // without memory the thread keeps its locale
    }
    numeric_ = numeric;
    previous_ = uselocale(numeric);
}

ScopedNumericLocale::~ScopedNumericLocale() {
    if (numeric_ != nullptr) {
        // The thread must leave the locale before it is freed. This also means the object has to
        // be destroyed on the thread that created it, and nested ones in reverse order.
        uselocale(static_cast<locale_t>(previous_));
        freelocale(static_cast<locale_t>(numeric_));
    }
}

}  // namespace vidmill
