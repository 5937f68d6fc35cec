/*
 * Works out where a stored picture lands on the screen: DisplayAspect gives its shape as width
 * over height, and FitPicture turns that into a centred rectangle.
 */
#include "media/player/DisplayFit.h"

#include <cmath>

namespace vidmill {

double DisplayAspect(AVRational sample_aspect, int width, int height, const av::PictureOrientation& orientation) {
    double aspect = sample_aspect.num > 0 && sample_aspect.den > 0 ? av_q2d(sample_aspect) : 1.0;
    if (aspect <= 0) aspect = 1.0;
    if (height > 0) aspect = aspect * width / height;
    return orientation.SwapsSides() && aspect > 0 ? 1.0 / aspect : aspect;
}

PictureRect FitPicture(double aspect, ScreenSize screen) {
    PictureRect rect;
    rect.height = screen.height;
    // Clearing the lowest bit makes the width even. At 16:9 on a 1280 x 1024 screen, the full
    // height would need a width of 1820, so the picture becomes 1280 x 720 with top at 152.
    rect.width = static_cast<int>(std::lrint(rect.height * aspect)) & ~1;
    if (rect.width > screen.width) {
        rect.width = screen.width;
        rect.height = static_cast<int>(std::lrint(rect.width / aspect)) & ~1;
    }
    rect.left = (screen.width - rect.width) / 2;
    rect.top = (screen.height - rect.height) / 2;
    return rect;
}

}  // namespace vidmill
