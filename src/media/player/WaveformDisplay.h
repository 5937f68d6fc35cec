#pragma once

#include "media/player/FrameSink.h"
#include "media/player/SampleRing.h"

#include <cstdint>
#include <vector>

namespace vidmill {

// The picture shown for a file without video: the samples being played, one band per
// channel, each sample a white vertical line from the band's centre, blue lines between
// the bands, on black. Used on the player thread.
class WaveformDisplay {
public:
    // Draws into a BGRA picture of the screen's size (stride width x 4). While paused the
    // samples shown stay the same.
    void Draw(const SampleRing& ring, int channels, int sample_rate, bool paused, int64_t now_us,
              ScreenSize screen, std::vector<uint8_t>& pixels);

private:
    // The ring index of the first sample to show: within the 1000 samples before the
    // point that centres the sample being played, the one that starts a falling edge
    // (steepest drop over nine frames where frames four and five differ in sign), so
    // that a steady tone stands still.
    static int FindStart(const SampleRing::View& view, int channels, int sample_rate, int width, int64_t now_us);

    int last_start_ = 0;
    std::vector<int16_t> window_;  // width x channels samples copied out of the ring
};

}  // namespace vidmill
