/*
 * Reads integers from text through strtoll and narrows them to int by clamping, so "99999999999"
 * becomes INT_MAX.
 */
#include "transcoder/TextNumbers.h"

#include <climits>
#include <cstdlib>

namespace vidmill {

int TextToIntClamped(const char* text, const char** end, int base) {
    char* tail = nullptr;
    long long value = std::strtoll(text, &tail, base);
    if (end != nullptr) {
        *end = tail;
    }
    // strtoll itself saturates at the long long limits, so even longer numbers end up clamped
    // here.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int TextToInt(const std::string& text) { return TextToIntClamped(text.c_str(), nullptr, 10); }

}  // namespace vidmill
