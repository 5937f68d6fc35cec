#pragma once

#include "av/Handles.h"
#include "media/player/WaveformDisplay.h"

#include <cstdint>
#include <vector>

namespace vidmill {

class AudioOutput;
class SinkGate;
struct QueuedPicture;

// Turns what is to be shown into pictures for the frame sink, on the player thread: a
// video picture scaled to its place on the screen, or the waveform of the sound.
class PictureDisplay {
public:
    explicit PictureDisplay(const SinkGate& sink) : sink_(sink) {}

    // The picture turned upright and fitted into the screen at its display aspect (a
    // screen of unknown size takes the upright picture's own size). Only a turned
    // picture pays for the turn.
    void ShowVideo(const QueuedPicture& picture);
    void ShowWaveform(const AudioOutput& audio, bool paused, int64_t now_us);

private:
    const SinkGate& sink_;
    av::SwsContextPtr scaler_;  // cached while sizes stay
    av::FramePtr scaled_;       // BGRA, as stored, at the size of its place on the screen
    av::FramePtr turned_;       // the scaled picture turned upright, when it must be
    WaveformDisplay waveform_;
    std::vector<uint8_t> waveform_pixels_;
};

}  // namespace vidmill
