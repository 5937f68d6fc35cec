#pragma once

#include "av/FFmpeg.h"
#include "media/player/FrameSink.h"

namespace vidmill {

// The shape a picture is shown in: its sample aspect (a non-positive one counts as 1)
// times width / height.
double DisplayAspect(AVRational sample_aspect, int width, int height);

// The picture fitted into the screen at that aspect and centred: the full height, or the
// full width when the full height would be too wide; both sides even.
PictureRect FitPicture(double aspect, ScreenSize screen);

}  // namespace vidmill
