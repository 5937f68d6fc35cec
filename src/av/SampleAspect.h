#pragma once

#include <cstdint>

namespace vidmill::av {

// Whether a pixel shape num:den is one a real source has: between 1:8 and 8:1.
// Zero, negative and absurd shapes (1000:1) stand for square pixels.
inline bool PlausibleSampleAspect(int num, int den) {
    constexpr std::int64_t kMostStretch = 8;
    return num > 0 && den > 0 && num <= kMostStretch * den && den <= kMostStretch * num;
}

}  // namespace vidmill::av
