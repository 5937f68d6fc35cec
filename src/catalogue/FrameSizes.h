#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vidmill {

struct FrameSizeAbbreviation {
    const char* name;
    int width;
    int height;
};

// The 37 frame-size names the transcoder's size parser accepts, in its order.
std::span<const FrameSizeAbbreviation> FrameSizeAbbreviations();

// The first name whose size equals both numbers (640x480 gives "sntsc"); empty when none.
std::string SizeToAbbreviation(int width, int height);

// The size of the first name equal to the text regardless of case; false and 0 x 0
// when none.
bool AbbreviationToSize(std::string_view name, int& width, int& height);

}  // namespace vidmill
