#pragma once

#include "av/FFmpeg.h"

#include <string>
#include <vector>

namespace vidmill::av {

// The colour description a stream's parameters declare. Demuxers and decoders
// store whatever number the file carried in these enum fields, and reading a
// number outside an enum's range as that enum is undefined in C++; so each field
// is read as the integer it holds, and a value the libraries do not name is
// taken as unspecified.
struct ColourTags {
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    AVChromaLocation chroma_location = AVCHROMA_LOC_UNSPECIFIED;
    // One line for the log per value that was not named.
    std::vector<std::string> notes;
};

// The tags of par, every unnamed value replaced by unspecified.
ColourTags ReadColourTags(const AVCodecParameters& par);

// Stores the tags into par (over values that may not be named).
void WriteColourTags(const ColourTags& tags, AVCodecParameters& par);

}  // namespace vidmill::av
