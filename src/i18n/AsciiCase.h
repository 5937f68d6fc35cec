#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vidmill {

// Equal without regard to ASCII letter case (other bytes compare exactly).
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace vidmill
