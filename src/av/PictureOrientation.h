#pragma once

#include "av/FFmpeg.h"

#include <cstdint>
#include <string>

namespace vidmill::av {

// How a stored picture is turned to be shown upright: first mirrored left to
// right (when mirrored), then turned clockwise by clockwise degrees (0, 90,
// 180 or 270).
struct PictureOrientation {
    int clockwise = 0;
    bool mirrored = false;

    bool Upright() const { return clockwise == 0 && !mirrored; }
    // A quarter turn: the shown picture is as wide as the stored one is high.
    bool SwapsSides() const { return clockwise == 90 || clockwise == 270; }
};

// Reads a display matrix (nine 16.16 and 2.30 fixed-point numbers). A turn
// that is not a right angle is taken to the nearest one; a matrix that does
// not map the picture onto a plane (zero scale) is ignored. *note, when given,
// then says so in one line for the log (left alone otherwise).
PictureOrientation OrientationFromMatrix(const int32_t matrix[9], std::string* note = nullptr);

// The orientation a stream's display matrix asks for; upright when it has none.
PictureOrientation StreamOrientation(const AVStream& stream, std::string* note = nullptr);

}  // namespace vidmill::av
