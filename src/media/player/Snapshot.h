#pragma once

#include "av/FFmpeg.h"
#include "av/PictureOrientation.h"

#include <string>

namespace vidmill {

// Writes a picture (planar YUV 4:2:0) to path as a 24-bit BMP file at the picture's own
// size, turned upright as the orientation asks, through FFmpeg's BMP encoder. False,
// with a line on standard error, when it cannot.
bool WriteSnapshot(const AVFrame& picture, const av::PictureOrientation& orientation, const std::string& path);

}  // namespace vidmill
