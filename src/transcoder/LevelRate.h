#pragma once

#include "av/FFmpeg.h"

// Device profiles declare an H.264 level; a picture rate above what the level
// decodes for the frame size makes players refuse the file.
namespace vidmill {

// The picture rate for an H.264 encoder whose level is set: rate, halved while
// the frame's macroblocks per second exceed the level's limit (50 and 60 become
// 25 and 30). Other encoders, and rates within the level, keep rate.
AVRational RateWithinLevel(const AVCodecContext* enc, AVRational rate);

}  // namespace vidmill
