#pragma once

#include <optional>
#include <string_view>

namespace vidmill {

// The video bit rate (bits per second) that a constant-quality encode is expected to
// reach: the encoder ("libx264", "mpeg4" ...), its quality option ("crf" or "qscale")
// and level, and the encoded picture's size and frame rate. Nothing when the encoder
// and option have no model.
std::optional<double> ConstantQualityBitRate(std::string_view encoder, std::string_view option, double level,
                                             int width, int height, double frameRate);

}  // namespace vidmill
