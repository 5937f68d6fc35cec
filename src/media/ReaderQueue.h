#pragma once

#include "av/Handles.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace vidmill {

// One decoded picture (all planes one after another) or chunk of sound, with its time
// span in microseconds. Sound that a short read leaves behind starts at offset.
struct DecodedItem {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::vector<uint8_t> bytes;
    size_t offset = 0;

    size_t Remaining() const { return bytes.size() - offset; }
};

// What the reader keeps for one stream of the open file.
struct ReaderStream {
    AVStream* stream = nullptr;
    av::CodecContextPtr decoder;  // opened; null when the stream has none
    // The stream clock: the span of the item decoded last.
    std::int64_t clockStart = 0;
    std::int64_t clockEnd = 0;
    // Sound: samples decoded since the clock was last rebased, at this rate.
    std::int64_t samples = 0;
    int sampleRate = 0;
    std::int64_t clockBase = 0;
    std::deque<DecodedItem> queue;
    av::SwsContextPtr scaler;  // pictures to the reader's output format, reused
};

// Appends the frame's samples to bytes, channels interleaved (planar formats are
// interleaved, the sample type is kept), as long as bytes stays within capacity. The
// number of bytes appended; 0 when the frame does not fit.
size_t AppendInterleavedSamples(const AVFrame& frame, std::vector<uint8_t>& bytes, size_t capacity);

}  // namespace vidmill
