/*
 * Draws the sound around the playing position as one waveform band per channel. Draw clears the
 * picture, picks a start position with FindStart, copies one screen of samples out of the ring,
 * and paints from that copy. Only the search and the copy run under the ring's lock, so the audio
 * callback does not wait for the painting. The start position is kept between calls, which is what
 * freezes the picture during a pause.
 */
#include "media/player/WaveformDisplay.h"

#include <algorithm>
#include <climits>

namespace vidmill {
namespace {

constexpr int kSearchSamples = 1000;

// The remainder of a negative number is negative in C++, so the size is added before the second
// one: -3 becomes 131069.
int Wrap(int64_t index) {
    const int64_t size = SampleRing::kSize;
    return static_cast<int>(((index % size) + size) % size);
}

// Fills a column one pixel wide and leaves alpha alone. Nothing is clipped here: callers must keep
// x and the rows inside the picture.
void Paint(std::vector<uint8_t>& pixels, int width, int x, int y, int height, uint8_t b, uint8_t g, uint8_t r) {
    for (int row = y; row < y + height; ++row) {
        uint8_t* pixel = pixels.data() + (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        pixel[0] = b;
        pixel[1] = g;
        pixel[2] = r;
    }
}

}  // namespace

int WaveformDisplay::FindStart(const SampleRing::View& view, int channels, int sample_rate, int width,
                               int64_t now_us) {
    // Frames between the sample being played and the newest one written, less half a
    // screen so that the sample being played sits in the middle; never closer to the
    // newest than a screen width, so only written samples are shown.
    int64_t behind = view.unplayed_bytes / (2 * channels);
    if (view.callback_time_us > 0) behind += (now_us - view.callback_time_us) * sample_rate / 1000000;
    // With 4410 frames behind and a width of 800 this gives 4010; with 900 behind, 500 is too
    // close and becomes 800.
    behind = std::max<int64_t>(behind - width / 2, width);
    const int centre = Wrap(view.write_index - behind * channels);

    int start = centre;
    int best = INT_MIN;
    // Searches backwards in whole frames. On equal drops the strict comparison keeps the one found
    // first, nearest to centre; with no sign change at all, start stays at centre.
    for (int i = 0; i < kSearchSamples; i += channels) {
        const int index = Wrap(centre - i);
        const int a = view.samples[static_cast<size_t>(index)];
        const int b = view.samples[static_cast<size_t>(Wrap(index + 4 * channels))];
        const int c = view.samples[static_cast<size_t>(Wrap(index + 5 * channels))];
        const int d = view.samples[static_cast<size_t>(Wrap(index + 9 * channels))];
        // The XOR is negative just when one of b and c is negative. Samples 9000, 500, -400, -8000
        // qualify with a drop of 17000.
        if (a - d > best && (b ^ c) < 0) {
            best = a - d;
            start = index;
        }
    }
    return start;
}

void WaveformDisplay::Draw(const SampleRing& ring, int channels, int sample_rate, bool paused, int64_t now_us,
                           ScreenSize screen, std::vector<uint8_t>& pixels) {
    const int width = screen.width;
    const int height = screen.height;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    // Tested after the fill, so a screen too low for its channels still gets a black picture.
    // Below one row per channel, the band height would be 0.
    if (channels <= 0 || width <= 0 || height < channels) return;

    window_.resize(static_cast<size_t>(width) * static_cast<size_t>(channels));
    ring.Read([&](const SampleRing::View& view) {
        if (!paused) last_start_ = FindStart(view, channels, sample_rate, width, now_us);
        for (size_t i = 0; i < window_.size(); ++i) {
            window_[i] = view.samples[static_cast<size_t>(Wrap(last_start_ + static_cast<int64_t>(i)))];
        }
    });

    const int band = height / channels;
    // Height 480 with two channels gives bands of 240 and a reach of 108, so a sample of 16384
    // draws 54 pixels and -32768 draws 108, inside the half band of 120.
    const int reach = band * 9 / 20;
    for (int channel = 0; channel < channels; ++channel) {
        const int centre = channel * band + band / 2;
        for (int x = 0; x < width; ++x) {
            const int sample = window_[static_cast<size_t>(x * channels + channel)];
            const int length = sample * reach / 32768;
            // Positive samples rise above the centre line, negative ones hang below it.
            if (length > 0) Paint(pixels, width, x, centre - length, length, 255, 255, 255);
            if (length < 0) Paint(pixels, width, x, centre, -length, 255, 255, 255);
        }
    }
    for (int channel = 1; channel < channels; ++channel) {
        for (int x = 0; x < width; ++x) Paint(pixels, width, x, channel * band, 1, 255, 0, 0);
    }
}

}  // namespace vidmill
