#include "media/player/PictureDisplay.h"

#include "media/player/AudioOutput.h"
#include "media/player/DisplayFit.h"
#include "media/player/PictureQueue.h"
#include "media/player/SinkGate.h"

#include <cmath>
#include <cstdio>

namespace vidmill {

void PictureDisplay::ShowVideo(const QueuedPicture& picture) {
    const AVFrame& overlay = *picture.overlay;
    const ScreenSize screen = sink_.Screen({overlay.width, overlay.height});
    const PictureRect rect =
        FitPicture(DisplayAspect(picture.sample_aspect, overlay.width, overlay.height), screen);
    if (rect.width <= 0 || rect.height <= 0) return;

    scaler_.reset(sws_getCachedContext(scaler_.release(), overlay.width, overlay.height, AV_PIX_FMT_YUV420P,
                                       rect.width, rect.height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr,
                                       nullptr));
    if (!scaler_) {
        std::fprintf(stderr, "Cannot initialize the conversion context\n");
        return;
    }
    if (!scaled_ || scaled_->width != rect.width || scaled_->height != rect.height) {
        scaled_ = av::MakeFrame();
        if (!scaled_) return;
        scaled_->format = AV_PIX_FMT_BGRA;
        scaled_->width = rect.width;
        scaled_->height = rect.height;
        if (av_frame_get_buffer(scaled_.get(), 0) < 0) {
            scaled_.reset();
            return;
        }
    }
    sws_scale(scaler_.get(), overlay.data, overlay.linesize, 0, overlay.height, scaled_->data, scaled_->linesize);
    PlayerPicture shown;
    shown.pixels = scaled_->data[0];
    shown.stride = scaled_->linesize[0];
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
    shown.stride = screen.width * 4;
    shown.rect = {0, 0, screen.width, screen.height};
    shown.screen = screen;
    sink_.Show(shown);
}

}  // namespace vidmill
