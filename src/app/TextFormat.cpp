/*
 * Turns durations, counts, file sizes and file times into display text, with FormatFileSize
 * building on FormatThousands for the digits before the point, and expands printf argument lists
 * into strings of fitting length.
 */
#include "TextFormat.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace vidmill {

std::string FormatTextV(const char* format, va_list args) {
    // vsnprintf uses up the list it is given, so the measuring pass works on a copy and args stays
    // intact for the second pass.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        // The extra byte is for the terminating zero, which lands on the string's own terminator.
        // A failed or empty measurement skips this and returns an empty string.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    return text;
}

std::string FormatDuration(int seconds) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return text;
}

std::string FormatThousands(std::int64_t value) {
    // The sign is taken off before grouping, or -123456 would become "-,123,456".
    const bool negative = value < 0;
    std::string digits = std::to_string(value);
    if (negative) {
        digits.erase(0, 1);
    }
    // For 1234567 the commas go in at 4 and then at 1. pos is signed so that texts of up to three
    // digits start at zero or below and get none.
    for (auto pos = static_cast<std::ptrdiff_t>(digits.size()) - 3; pos > 0; pos -= 3) {
        digits.insert(static_cast<size_t>(pos), 1, ',');
    }
    return negative ? "-" + digits : digits;
}

std::string FormatFileSize(std::int64_t bytes) {
    if (bytes <= 0) {
        return "0 bytes";
    }
    if (bytes < 1024) {
        return FormatThousands(bytes);
    }
    constexpr std::int64_t kKB = 1024;
    constexpr std::int64_t kMB = kKB * 1024;
    constexpr std::int64_t kGB = kMB * 1024;
    const std::int64_t unit = bytes >= kGB ? kGB : bytes >= kMB ? kMB : kKB;
    const char* name = unit == kGB ? "GB" : unit == kMB ? "MB" : "KB";
    // 1536 bytes give 150 hundredths, shown as "1.50 KB". The unit is chosen before rounding, so
    // 1048575 bytes show as "1,024.00 KB".
    const auto hundredths = std::llround(static_cast<double>(bytes) / static_cast<double>(unit) * 100.0);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%02lld", hundredths % 100);
    return FormatThousands(hundredths / 100) + fraction + " " + name;
}

std::optional<std::string> FormatFileTime(const std::filesystem::path& file) {
    struct statx info {};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_CTIME, &info) != 0) {
        return std::nullopt;
    }
    // stx_mask tells which fields were really filled in; the creation time is used only when its
    // bit is set.
    const std::time_t when = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
    std::tm local {};
    if (::localtime_r(&when, &local) == nullptr) {
        return std::nullopt;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d, %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace vidmill
