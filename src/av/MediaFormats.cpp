/*
 * Converts plain integers to FFmpeg format enums, with a range check before the cast and a library
 * lookup after it.
 */
#include "av/MediaFormats.h"

namespace vidmill::av {

AVPixelFormat PixelFormatOf(int raw) {
    if (raw < 0 || raw >= AV_PIX_FMT_NB) {
        return AV_PIX_FMT_NONE;
    }
    const auto format = static_cast<AVPixelFormat>(raw);
    // A number inside the range can still lack a descriptor, so the range check alone is not
    // enough.
    return av_pix_fmt_desc_get(format) != nullptr ? format : AV_PIX_FMT_NONE;
}

AVSampleFormat SampleFormatOf(int raw) {
    if (raw < 0 || raw >= AV_SAMPLE_FMT_NB) {
        return AV_SAMPLE_FMT_NONE;
    }
    const auto format = static_cast<AVSampleFormat>(raw);
    return av_get_sample_fmt_name(format) != nullptr ? format : AV_SAMPLE_FMT_NONE;
}

}  // namespace vidmill::av
