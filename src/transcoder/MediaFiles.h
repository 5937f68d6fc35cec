#pragma once

#include "av/Handles.h"
#include "av/PictureOrientation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vidmill {

// One stream of an opened input, as set up while parsing.
struct InputStreamSetup {
    AVStream* stream = nullptr;        // owned by the input container
    const AVCodec* forced_decoder = nullptr;  // null: the library's decoder for the codec id
    // Decoder context filled from the stream's parameters, with the thread
    // count and the generic decoding options applied; not opened yet.
    // Empty for data streams.
    av::CodecContextPtr decoder_context;
    double ts_scale = 0.0;  // timestamp scale from -itsscale; 0 means none
    // The turn that shows a video stream's pictures upright; none, and the
    // display matrix kept for the outputs, with -noautorotate.
    av::PictureOrientation orientation;
    bool keep_display_matrix = false;
};

// One opened input file.
struct InputFile {
    av::InputFormatPtr container;
    std::vector<InputStreamSetup> streams;  // in the container's stream order
    int64_t ts_offset = 0;                  // microseconds, added to every timestamp
    bool is_pipe = false;                   // standard input
};

// One stream of a created output.
struct OutputStreamSetup {
    AVStream* stream = nullptr;  // owned by the output container
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    bool stream_copy = false;
    // A copy of the source's attached picture, kept as the cover of an audio output.
    bool cover_art = false;
    // Encoder chosen by name or guessed for the format; null when the library
    // has no encoder for the codec id (set-up then refuses the stream).
    const AVCodec* encoder = nullptr;
    // Encoder context with every requested setting applied (generic,
    // encoder-private, sizes, rates, formats, flags); opened by set-up under
    // the codec lock. For stream copy it carries the media type only.
    av::CodecContextPtr encoder_context;
    std::vector<std::string> bitstream_filters;  // chain, in order
};

// One created output file: container with its file open for writing (unless
// the format writes none) and its streams; the header is not written yet.
struct OutputFile {
    av::OutputFormatPtr container;
    std::vector<OutputStreamSetup> streams;  // index = stream index in the container
};

struct StreamMap {
    int file_index = 0;
    int stream_index = 0;
    int sync_file_index = 0;
    int sync_stream_index = 0;
};

struct MetaDataMap {
    int out_file = 0;
    int in_file = 0;
};

}  // namespace vidmill
