/*
 * Checks the size fitting twice: directly, by calling FitEncoderSize on a table of codecs, pixel
 * formats and sizes, and through whole conversions that must produce the fitted size and log the
 * reason. Small misfits are cut to whole chroma samples, while sizes over a codec's limit are
 * scaled.
 */
#include "ConversionSupport.h"
#include "GenerateClip.h"
#include "transcoder/EncoderSize.h"

#include <ostream>
#include <string>

// Sources whose size the output's encoder cannot take as it is: odd sizes kept
// from the source, pictures wider than the codec allows.
namespace vidmill::test {
namespace {

// The flag scaled_down is set only when a codec limit forced the change; rounding to whole samples
// leaves it false.
struct FitCase {
    const char* name;
    AVCodecID codec;
    AVPixelFormat format;
    int width, height;
    int fitted_width, fitted_height;
    bool scaled_down;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class EncoderSizes : public ::testing::TestWithParam<FitCase> {};

TEST_P(EncoderSizes, AreTheNearestTheEncoderTakes) {
    const FitCase& c = GetParam();
    const EncoderSize size = FitEncoderSize(c.codec, c.format, c.width, c.height);
    EXPECT_EQ(size.width, c.fitted_width);
    EXPECT_EQ(size.height, c.fitted_height);
    EXPECT_EQ(size.scaled_down, c.scaled_down);
}

// Scaling keeps the shape and then rounds to a size the format takes: 1000x8000 at 4094 rows gives
// 1000 * 4094 / 8000 = 511.75, so 512. 4:2:2 halves the chroma across but not down, which is why
// 1079 rows stay. One by one goes up to 2x2, since rounding down would leave nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, EncoderSizes,
    ::testing::Values(
        FitCase{"OddInto420", AV_CODEC_ID_H264, AV_PIX_FMT_YUV420P, 1917, 1079, 1916, 1078, false},
        FitCase{"OddInto422KeepsOddRows", AV_CODEC_ID_H264, AV_PIX_FMT_YUV422P, 1917, 1079, 1916, 1079, false},
        FitCase{"OddInto444", AV_CODEC_ID_H264, AV_PIX_FMT_YUV444P, 1917, 1079, 1917, 1079, false},
        FitCase{"EvenUntouched", AV_CODEC_ID_MPEG4, AV_PIX_FMT_YUV420P, 1920, 1080, 1920, 1080, false},
        FitCase{"WiderThanMpeg4", AV_CODEC_ID_MPEG4, AV_PIX_FMT_YUV420P, 8192, 1080, 8190, 1080, true},
        FitCase{"TallerThanMpeg1", AV_CODEC_ID_MPEG1VIDEO, AV_PIX_FMT_YUV420P, 1000, 8000, 512, 4094, true},
        FitCase{"LargerThanH263InBothSides", AV_CODEC_ID_H263P, AV_PIX_FMT_YUV420P, 4096, 2304, 2048, 1152, true},
        FitCase{"OneByOne", AV_CODEC_ID_H264, AV_PIX_FMT_YUV420P, 1, 1, 2, 2, false}),
    [](const auto& param) { return std::string(param.param.name); });

class EncoderSizeConversion : public ConversionTest {};

// An odd source size into 4:2:0 and a source wider than MPEG-1 allows both
// convert, each at the nearest size its encoder takes, with a line saying so.
TEST_F(EncoderSizeConversion, OddAndOversizedSourcesConvert) {
    ClipSpec odd;
    odd.width = 63;
    odd.height = 47;
    odd.seconds = 0.4;
    odd.audio_codec.clear();
    odd.video_codec = "libx264";
    // 4:4:4 has a chroma sample for every pixel, so the source itself can have odd sides; the
    // 4:2:0 output cannot.
    odd.pixel_format = "yuv444p";
    ASSERT_TRUE(GenerateClip(Path("odd.mkv"), odd));
    const StreamInfo h264 = Convert(Path("odd.mkv"), "-vcodec libx264 -pix_fmt yuv420p", "odd.mp4");
    EXPECT_EQ(h264.width, 62);
    EXPECT_EQ(h264.height, 46);
    EXPECT_EQ(h264.sample_aspect.num, h264.sample_aspect.den) << "square pixels";
    EXPECT_NE(messages_.find("63x47 is not whole samples of yuv420p: the picture is cut to 62x46"), std::string::npos)
        << messages_;

    ClipSpec wide;
    wide.width = 4100;
    // The height survives the scaling: 32 * 4094 / 4100 = 31.95, which rounds back to 32.
    wide.height = 32;
    wide.seconds = 0.2;
    wide.audio_codec.clear();
    ASSERT_TRUE(GenerateClip(Path("wide.avi"), wide));
    const StreamInfo mpeg1 = Convert(Path("wide.avi"), "-vcodec mpeg1video", "wide.mpg");
    EXPECT_EQ(mpeg1.width, 4094);
    EXPECT_EQ(mpeg1.height, 32);
    EXPECT_NE(messages_.find("4100x32 is larger than mpeg1video allows: the picture is scaled down to 4094x32"),
              std::string::npos)
        << messages_;
}

}  // namespace
}  // namespace vidmill::test
