#include "LeadingNumber.h"

#include <charconv>
#include <string>

namespace vidmill {

double LeadingNumber(const QString& text) {
    const std::string bytes = text.trimmed().toStdString();
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    // from_chars takes no plus sign; the C library does.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() ? value : 0.0;
}

}  // namespace vidmill
