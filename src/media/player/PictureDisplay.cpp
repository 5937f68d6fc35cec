/*
 * Turns a video picture or a waveform into BGRA pixels and hands them to the sink with their
 * rectangle and the screen size. A video picture is first scaled as stored into scaled_, then
 * turned into turned_ only when its orientation asks for it. Both buffers and the scaler context
 * are kept between pictures, so a steady size needs no new ones. The sink gets bare pointers into
 * these buffers, which a later picture overwrites.
 */
#include "media/player/PictureDisplay.h"

#include "media/PictureTurn.h"
#include "media/player/AudioOutput.h"
#include "media/player/DisplayFit.h"
#include "media/player/PictureQueue.h"
#include "media/player/SinkGate.h"

#include <cmath>
#include <cstdio>

namespace vidmill {

namespace {

// Keeps picture a packed picture of that format and size, made anew only when the size
// changes; false when memory runs out.
bool KeepPicture(av::FramePtr& picture, AVPixelFormat format, int width, int height) {
    // The format is not compared: each buffer is only ever asked for as BGRA, so an equal size is
    // enough.
    if (picture && picture->width == width && picture->height == height) return true;
    picture = av::MakePicture(width, height, format);
    return picture != nullptr;
}

}  // namespace

void PictureDisplay::ShowVideo(const QueuedPicture& picture) {
    const AVFrame& overlay = *picture.overlay;
    const av::PictureOrientation& orientation = picture.orientation;
    const bool swap = orientation.SwapsSides();
    const ScreenSize screen =
        sink_.Screen(swap ? ScreenSize{overlay.height, overlay.width} : ScreenSize{overlay.width, overlay.height});
    const PictureRect rect =
        FitPicture(DisplayAspect(picture.sample_aspect, overlay.width, overlay.height, orientation), screen);
    if (rect.width <= 0 || rect.height <= 0) return;

    // Scaled as stored to the size that the turn makes the rectangle's.
    const int scaled_width = swap ? rect.height : rect.width;
    // With a quarter turn and a rectangle of 270 x 480, the picture is scaled to 480 x 270, and
    // the turn then makes it 270 x 480.
    const int scaled_height = swap ? rect.width : rect.height;
    // release() gives the old context up because sws_getCachedContext either returns it, when the
    // parameters are the same, or frees it and makes another; keeping ownership here would free it
    // twice.
    scaler_.reset(sws_getCachedContext(scaler_.release(), overlay.width, overlay.height, AV_PIX_FMT_YUV420P,
                                       scaled_width, scaled_height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr,
                                       nullptr));
    if (!scaler_) {
        std::fprintf(stderr, "Cannot initialize the conversion context\n");
        return;
    }
    if (!KeepPicture(scaled_, AV_PIX_FMT_BGRA, scaled_width, scaled_height)) return;
    sws_scale(scaler_.get(), overlay.data, overlay.linesize, 0, overlay.height, scaled_->data, scaled_->linesize);
    const AVFrame* upright = scaled_.get();
    if (!orientation.Upright()) {
        if (!KeepPicture(turned_, AV_PIX_FMT_BGRA, rect.width, rect.height)) return;
        TurnPackedPicture(*scaled_, orientation, *turned_);
        upright = turned_.get();
    }
    PlayerPicture shown;
    shown.pixels = upright->data[0];
    shown.stride = upright->linesize[0];
    shown.rect = rect;
    shown.screen = screen;
    shown.time_us = std::llround(picture.pts * 1000000.0);
    sink_.Show(shown);
}

void PictureDisplay::ShowWaveform(const AudioOutput& audio, bool paused, int64_t now_us) {
    // A screen of unknown size is 640 x 480: there is no video size to fall back on.
    const ScreenSize screen = sink_.Screen({640, 480});
    waveform_.Draw(audio.Ring(), audio.Channels(), audio.SampleRate(), paused, now_us, screen, waveform_pixels_);
    PlayerPicture shown;
    shown.pixels = waveform_pixels_.data();
    // BGRA takes four bytes a pixel, and the rows follow each other without padding.
    shown.stride = screen.width * 4;
    shown.rect = {0, 0, screen.width, screen.height};
    shown.screen = screen;
    sink_.Show(shown);
}

}  // namespace vidmill
