#pragma once

#include <cstdarg>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vidmill {

// The printf-formatted text of a variable argument list, however long.
__attribute__((format(printf, 1, 0))) std::string FormatTextV(const char* format, va_list args);

// "%02d:%02d:%02d" of whole hours, minutes and seconds (hours may exceed 99).
std::string FormatDuration(int seconds);
// Decimal digits with a comma before every group of three: 1234567 gives "1,234,567".
std::string FormatThousands(std::int64_t value);
// "0 bytes", "1,023", "1.50 KB", "4.66 GB"...
std::string FormatFileSize(std::int64_t bytes);
// The file's creation time (its change time where the file system keeps none) in
// local time, "YYYY-MM-DD, hh:mm:ss"; nothing when the file cannot be read.
std::optional<std::string> FormatFileTime(const std::filesystem::path& file);

}  // namespace vidmill
