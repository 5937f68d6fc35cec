#pragma once

#include "catalogue/ConvertSetting.h"

#include <string>

namespace vidmill {

// What the probe says of a source's streams, and what the task asks of its picture, as
// far as the choice to copy a stream needs it. Zero and empty mean "not known".
struct CopySource {
    bool hasVideo = false;
    std::string videoCodec;  // the decoder's name ("h264", "hevc", "libdav1d"...)
    int profile = -99;       // the codec's numbers, -99 when unknown
    int level = -99;
    std::string pixelFormat;
    double frameRate = 0.0;
    int videoBitRate = 0;      // bits per second
    int shownWidth = 0;        // the picture as displayed
    int shownHeight = 0;
    bool squarePixels = true;
    bool turned = false;       // a display matrix asks for a turn or a mirror
    bool hdr = false;
    bool interlaced = false;
    bool subtitlesBurnt = false;  // an SRT file is drawn onto the pictures
    int deinterlace = -1;         // -1 interlaced sources, 0 never, 1 always

    bool hasAudio = false;
    std::string audioCodec;
    int channels = 0;
    int sampleRate = 0;
    int audioBitRate = 0;
};

// Per stream of the output: copied, or the first rule that keeps it from being copied.
struct CopyPlan {
    bool hasVideo = false;  // the output has the source's picture
    bool hasAudio = false;
    bool video = false;  // copied
    bool audio = false;
    std::string videoReason;  // empty when copied or when the output has no such stream
    std::string audioReason;
};

// Bit rates up to this much above the profile's figure still count as within it: the
// size model and a source's declared rate are both estimates.
inline constexpr double kCopyRateMargin = 1.15;

// Decides per stream whether the source's stream already is what the profile would
// make of it: the same codec, nothing that changes the picture or the sound, the
// profile's pixel format, codec profile, level, frame rate and rate limit, and a bit
// rate not above the one the profile would give at its quality level.
CopyPlan PlanStreamCopy(const ConvertSetting& profile, const CopySource& source);

// The profile with the copied streams' encoder parameters replaced: "-vcodec copy"
// (with "-vtag hvc1" for HEVC into MP4 or MOV) and "-acodec copy", the parameters that
// only an encoder reads emptied.
ConvertSetting ProfileForCopy(const ConvertSetting& profile, const CopyPlan& plan, const CopySource& source);

// The log's lines on the plan: "Video: copied" or "Video: encoded (reason)", the same
// for audio, one line each for the output's streams.
std::string CopyPlanText(const CopyPlan& plan);

}  // namespace vidmill
