#pragma once

#include "av/Handles.h"
#include "av/PictureOrientation.h"

namespace vidmill {

// Copies a packed picture (BGR24 or BGRA) into target shown upright: mirrored and
// turned as the orientation asks. target has the same format and the turned size.
void TurnPackedPicture(const AVFrame& picture, const av::PictureOrientation& orientation, AVFrame& target);

// The same into a new picture; null when it cannot be allocated.
av::FramePtr TurnedPackedPicture(const AVFrame& picture, const av::PictureOrientation& orientation);

}  // namespace vidmill
