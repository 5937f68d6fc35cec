/*
 * Scales a picture that exceeds its codec's limit by one factor for both sides, then rounds each
 * side down to the pixel format's chroma step.
 */
#include "transcoder/EncoderSize.h"

#include <algorithm>
#include <cmath>

namespace vidmill {
namespace {

struct SizeLimit {
    AVCodecID codec;
    int width, height;
};

// The largest pictures of codecs whose encoders refuse bigger ones.
constexpr SizeLimit kLimits[] = {
    {AV_CODEC_ID_MPEG1VIDEO, 4095, 4095}, {AV_CODEC_ID_MPEG2VIDEO, 16383, 16383}, {AV_CODEC_ID_MPEG4, 8191, 8191},
    {AV_CODEC_ID_H263, 2048, 1152},       {AV_CODEC_ID_H263P, 2048, 1152},        {AV_CODEC_ID_VP8, 16383, 16383},
    {AV_CODEC_ID_H264, 16384, 16384},
};

// The result is at least one step: with a step of 2, 1077 becomes 1076 and 1 becomes 2.
int RoundDown(int value, int step) { return std::max(step, value / step * step); }

}  // namespace

EncoderSize FitEncoderSize(AVCodecID codec, AVPixelFormat format, int width, int height) {
    EncoderSize size{width, height, false};
    // An empty or negative size goes back unchanged, which also keeps zero out of the divisions
    // below.
    if (width <= 0 || height <= 0) {
        return size;
    }
    for (const SizeLimit& limit : kLimits) {
        if (limit.codec == codec && (width > limit.width || height > limit.height)) {
            // MPEG-1 at 8000x2000 scales by 4095/8000 to 4095x1024, and the chroma rounding below
            // makes that 4094x1024 for 4:2:0.
            const double scale = std::min(static_cast<double>(limit.width) / width,
                                          static_cast<double>(limit.height) / height);
            size.width = std::min(limit.width, static_cast<int>(std::lround(width * scale)));
            size.height = std::min(limit.height, static_cast<int>(std::lround(height * scale)));
            size.scaled_down = true;
        }
    }
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (desc != nullptr) {
        size.width = RoundDown(size.width, 1 << desc->log2_chroma_w);
        size.height = RoundDown(size.height, 1 << desc->log2_chroma_h);
    }
    return size;
}

}  // namespace vidmill
