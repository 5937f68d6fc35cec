#pragma once

#include "av/FFmpeg.h"

#include <string>
#include <vector>

namespace vidmill {

// How the colours of a video stream get from its source to its encoder: the
// tags the encoder writes and, for a high-dynamic-range source going into an
// 8-bit output, the tone mapping that makes a BT.709 picture of it.
struct ColourPlan {
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    AVChromaLocation chroma_location = AVCHROMA_LOC_UNSPECIFIED;
    // A libavfilter chain from the decoded pictures to 8-bit BT.709 YUV 4:2:0;
    // empty when the pictures keep their colours.
    std::string tone_mapping;
    AVPixelFormat tone_mapped_format = AV_PIX_FMT_NONE;
    // The decoded pictures are RGB, or YUV in a full-range format (yuvj).
    bool source_rgb = false;
    bool source_full_range_format = false;
    // Tags of the source that could not be trusted, one line each for the log.
    std::vector<std::string> notes;
};

// The plan for pictures described by source (its colour tags, format and
// height) encoded in output_format. Tags the source leaves out are taken as
// its picture implies: BT.709 from 720 lines up, BT.601 below, BT.2020 for
// PQ and HLG. A tag whose value the libraries do not name counts as left out.
// A PQ or HLG tag on an 8-bit source is not trusted (no camera writes one): it
// is handled as BT.709. Outputs of more than 8 bits keep HDR.
ColourPlan PlanColours(const AVCodecParameters& source, AVPixelFormat output_format);

// Writes the plan's tags into the encoder's settings.
void TagEncoder(const ColourPlan& plan, AVCodecContext* encoder);

}  // namespace vidmill
