/*
 * Rearranges the pixels of a packed picture so that it stands upright. Each source pixel is
 * mirrored first and turned second, and its bytes are copied unchanged to the resulting place. The
 * allocating variant sizes the new picture and leaves the copying to the other, which picks the
 * pixel size from the format.
 */
#include "media/PictureTurn.h"

#include <cstddef>
#include <cstring>

namespace vidmill {
namespace {

template <int kBytes>
void TurnPixels(const AVFrame& picture, const av::PictureOrientation& orientation, AVFrame& target) {
    const int w = picture.width;
    const int h = picture.height;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = picture.data[0] + static_cast<ptrdiff_t>(y) * picture.linesize[0];
        for (int x = 0; x < w; ++x) {
            const int sx = orientation.mirrored ? w - 1 - x : x;  // where the mirror puts the pixel
            int tx = sx;
            int ty = y;
            switch (orientation.clockwise) {
            case 90:
                // The top row becomes the right column. In a 4x2 picture, pixel (0,0) goes to
                // (1,0) and pixel (3,1) to (0,3) of the 2x4 target.
                tx = h - 1 - y;
                ty = sx;
                break;
            case 180:
                tx = w - 1 - sx;
                ty = h - 1 - y;
                break;
            case 270:
                // The top row becomes the left column, read from the bottom up: in a 4x2 picture,
                // pixel (0,0) goes to (0,3).
                tx = y;
                ty = w - 1 - sx;
                break;
            default:
                break;
            }
            // Rows are located by each picture's own line size, since a row may be padded beyond
            // its pixels.
            std::memcpy(target.data[0] + static_cast<ptrdiff_t>(ty) * target.linesize[0] + kBytes * tx,
                        row + kBytes * x, kBytes);
        }
    }
}

}  // namespace

void TurnPackedPicture(const AVFrame& picture, const av::PictureOrientation& orientation, AVFrame& target) {
    if (picture.format == AV_PIX_FMT_BGR24) {
        TurnPixels<3>(picture, orientation, target);
    } else {
        // Any format other than BGR24 is copied as four bytes per pixel.
        TurnPixels<4>(picture, orientation, target);
    }
}

av::FramePtr TurnedPackedPicture(const AVFrame& picture, const av::PictureOrientation& orientation) {
    const bool swap = orientation.SwapsSides();
    av::FramePtr turned = av::MakePicture(swap ? picture.height : picture.width, swap ? picture.width : picture.height,
                                          static_cast<AVPixelFormat>(picture.format));
    if (turned) {
        TurnPackedPicture(picture, orientation, *turned);
    }
    return turned;
}

}  // namespace vidmill
