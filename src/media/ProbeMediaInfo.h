#pragma once

#include "av/FFmpeg.h"
#include "media/MediaInfo.h"

#include <atomic>
#include <string>

namespace vidmill {

// Fills out with what the file's container and stream parameters say (no decoder is
// opened); when a file holds several streams of a type, the last one is described. A
// bit rate the parameters leave out is measured from the first packets.
// 0, or -1 when the file cannot be opened or its stream parameters cannot be read
// (out is then left alone and *reason, when asked for, says why). A stop flag, when given,
// ends the probe early (-1) once it is set (see OpenMediaFile).
int ProbeMediaInfo(const std::string& path, MediaInfo& out, std::string* reason = nullptr,
                   const std::atomic<bool>* stop = nullptr);

// The name the probe gives a stream's codec: its decoder's name; "mpeg2ts" for a raw
// transport stream; the codec's descriptor name; else its tag as "abcd / 0x64636261"
// when all four bytes are printable, else as "0x...".
std::string StreamCodecName(const AVCodecParameters& parameters);

// The probe's and the reader's frame-rate rule: the stream's base frame rate, else the
// reciprocal of its time base, else (when given) the reciprocal of its decoder's time
// base; -1 when none is known or the stream is no video.
double StreamFrameRate(const AVStream& stream, const AVCodecContext* decoder = nullptr);

}  // namespace vidmill
