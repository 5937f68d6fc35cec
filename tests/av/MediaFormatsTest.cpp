/*
 * Checks that a raw integer becomes a pixel or sample format only if the library describes that
 * format, and otherwise becomes the "none" value.
 */
#include "av/MediaFormats.h"

#include <gtest/gtest.h>

namespace vidmill::av {
namespace {

// Stream parameters carry formats as ints; only described ones become formats.
TEST(MediaFormats, OnlyDescribedFormatsAreTaken) {
    // Each number is read both ways, since the two enums overlap: 8 is GRAY8 as pixels and FLTP as
    // samples. AV_SAMPLE_FMT_NB is past the last sample format but still a valid pixel format.
    const struct {
        int raw;
        AVPixelFormat pixels;
        AVSampleFormat samples;
    } cases[] = {
        {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P, AV_SAMPLE_FMT_U8},
        {AV_SAMPLE_FMT_FLTP, AV_PIX_FMT_GRAY8, AV_SAMPLE_FMT_FLTP},
        {-1, AV_PIX_FMT_NONE, AV_SAMPLE_FMT_NONE},
        {-7, AV_PIX_FMT_NONE, AV_SAMPLE_FMT_NONE},
        {AV_SAMPLE_FMT_NB, AV_PIX_FMT_YUVJ420P, AV_SAMPLE_FMT_NONE},
        {AV_PIX_FMT_NB, AV_PIX_FMT_NONE, AV_SAMPLE_FMT_NONE},
        {100000, AV_PIX_FMT_NONE, AV_SAMPLE_FMT_NONE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PixelFormatOf(c.raw), c.pixels) << c.raw;
        EXPECT_EQ(SampleFormatOf(c.raw), c.samples) << c.raw;
    }
}

}  // namespace
}  // namespace vidmill::av
