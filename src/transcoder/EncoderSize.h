#pragma once

#include "av/FFmpeg.h"

// The frame size an encoder can open with: whole chroma samples of its pixel
// format, and within the largest picture its codec allows.
namespace vidmill {

struct EncoderSize {
    int width = 0;
    int height = 0;
    bool scaled_down = false;  // beyond the codec's limit: made smaller, keeping the shape
};

// The nearest size to width x height that the codec takes in the pixel format:
// a size the codec cannot hold is scaled down into its limit keeping the shape,
// then each side is rounded down to whole chroma samples.
EncoderSize FitEncoderSize(AVCodecID codec, AVPixelFormat format, int width, int height);

}  // namespace vidmill
