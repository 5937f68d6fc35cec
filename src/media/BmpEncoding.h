#pragma once

#include "av/Handles.h"

#include <string>

namespace vidmill {

// The bytes of a BMP file holding the picture (packed 24-bit B, G, R), through
// FFmpeg's BMP encoder opened under the codec lock; null when it cannot be encoded.
av::PacketPtr EncodeBmp(const AVFrame& bgr);

// A packed 24-bit B, G, R picture of the given size, allocated; null when it cannot be.
av::FramePtr MakeBgrPicture(int width, int height);

}  // namespace vidmill
