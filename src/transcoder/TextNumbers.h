#pragma once

#include <string>

namespace vidmill {

// atoi without undefined behaviour: leading decimal integer, 0 when none,
// clamped to the int range.
int TextToInt(const std::string& text);

// strtol with the given base (0 allows a 0x or 0 prefix), clamped to int;
// *end points after the digits.
int TextToIntClamped(const char* text, const char** end, int base);

}  // namespace vidmill
