/*
 * Copies a decoded frame's samples to the end of a byte vector as one interleaved run, whatever
 * layout the frame itself has.
 */
#include "media/ReaderQueue.h"

#include <cstring>

namespace vidmill {

size_t AppendInterleavedSamples(const AVFrame& frame, std::vector<uint8_t>& bytes, size_t capacity) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const int channels = frame.ch_layout.nb_channels;
    const int sample_bytes = av_get_bytes_per_sample(format);
    if (frame.nb_samples <= 0 || channels <= 0 || sample_bytes <= 0) {
        return 0;
    }
    const size_t frame_bytes = static_cast<size_t>(frame.nb_samples) * static_cast<size_t>(channels * sample_bytes);
    // The frame goes in whole or not at all, so bytes never ends in part of a frame. The same 0
    // also stands for an empty frame or an unknown sample format.
    if (bytes.size() + frame_bytes > capacity) {
        return 0;
    }
    const size_t at = bytes.size();
    bytes.resize(at + frame_bytes);
    uint8_t* out = bytes.data() + at;
    // Packed formats already hold the channels interleaved in plane 0: 1024 stereo samples of 16
    // bits are one copy of 4096 bytes.
    if (av_sample_fmt_is_planar(format) == 0) {
        std::memcpy(out, frame.extended_data[0], frame_bytes);
        return frame_bytes;
    }
    const auto step = static_cast<size_t>(sample_bytes);
    for (int i = 0; i < frame.nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            std::memcpy(out, frame.extended_data[c] + static_cast<size_t>(i) * step, step);
            out += step;
        }
    }
    return frame_bytes;
}

}  // namespace vidmill
