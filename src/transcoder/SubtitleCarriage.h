#pragma once

#include "av/FFmpeg.h"

#include <string>

// How an output carries its source's subtitle stream when no subtitle codec
// was asked for: a subtitle stream never makes a conversion fail.
namespace vidmill {

struct SubtitleCarriage {
    enum class Kind { LeftOut, Encode, Copy };
    Kind kind = Kind::LeftOut;
    std::string encoder;  // Encode: the encoder's name
    std::string reason;   // LeftOut: why, for the log
};

// Text subtitles are encoded into the first of these text codecs that the
// container takes and the libraries can encode: the source's own, the
// container's default, ASS, SubRip, WebVTT, mov_text. Picture subtitles are
// copied when the container takes their codec. Anything else is left out.
SubtitleCarriage PlanSubtitleCarriage(const AVOutputFormat* format, const AVCodecParameters& source);

}  // namespace vidmill
