#pragma once

#include "av/FFmpeg.h"

namespace vidmill::av {

// The pixel and sample formats of stream parameters are plain ints that a
// demuxer may fill from the file; these read one into the libraries' enum only
// when the libraries describe it, and give the "none" format otherwise.
AVPixelFormat PixelFormatOf(int raw);
AVSampleFormat SampleFormatOf(int raw);

}  // namespace vidmill::av
