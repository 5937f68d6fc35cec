#pragma once

#include <cstdint>
#include <string>

namespace vidmill {

// One SRT block. Times are milliseconds and both ends are included.
struct SubtitleEntry {
    int32_t index = 0;
    int32_t start = 0;
    int32_t end = 0;
    // Optional positions from the timing line (0 when absent); checked, not drawn.
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    // UTF-8, at most kMaxEntryChars characters, lines separated by CR LF.
    std::string text;
};

inline constexpr size_t kMaxEntryChars = 255;

}  // namespace vidmill
