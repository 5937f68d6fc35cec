#pragma once

#include "av/FFmpeg.h"
#include "av/PictureOrientation.h"
#include "media/player/FrameSink.h"

namespace vidmill {

// The shape a stored picture is shown in: its sample aspect (a non-positive one counts
// as 1) times width / height, inverted when the orientation turns it by a quarter.
double DisplayAspect(AVRational sample_aspect, int width, int height, const av::PictureOrientation& orientation);

// The picture fitted into the screen at that aspect and centred: the full height, or the
// full width when the full height would be too wide; both sides even.
PictureRect FitPicture(double aspect, ScreenSize screen);

}  // namespace vidmill
