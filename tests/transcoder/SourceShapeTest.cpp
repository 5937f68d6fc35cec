#include "ConversionSupport.h"
#include "GenerateClip.h"
#include "transcoder/ColourPlan.h"

#include <array>
#include <ostream>
#include <string>

// Sources as phones, discs and camcorders write them: pictures stored on their
// side with a display matrix, non-square pixels, HDR transfer curves.
namespace vidmill::test {
namespace {

// The mean of a picture's luma over rows [top, bottom).
double MeanLuma(const Picture& picture, int top, int bottom) {
    double sum = 0.0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            sum += picture.At(x, y);
        }
    }
    return sum / (static_cast<double>(bottom - top) * picture.width);
}

struct TurnCase {
    const char* name;
    double turn;          // clockwise, as the display matrix asks
    bool white_on_top;    // the stored picture's left edge (the white bar) ends up on top
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class PortraitClips : public ConversionTest, public ::testing::WithParamInterface<TurnCase> {};

// A 160x96 stored picture whose display matrix turns it by a quarter: the
// output is 96x160, upright, and carries no matrix any more; a copy keeps the
// matrix, and -noautorotate keeps the stored picture with its matrix.
TEST_P(PortraitClips, ComeOutUprightWithTheirSidesSwapped) {
    const TurnCase& c = GetParam();
    ClipSpec spec;
    spec.width = 160;
    spec.height = 96;
    spec.seconds = 0.4;
    spec.audio_codec.clear();
    spec.display_turn = c.turn;
    const std::string input = Path("portrait.mp4");
    ASSERT_TRUE(GenerateClip(input, spec));

    const StreamInfo upright = Convert(input, "-vcodec mpeg4 -qscale 2", "upright.mp4");
    EXPECT_EQ(upright.width, 96);
    EXPECT_EQ(upright.height, 160);
    EXPECT_FALSE(upright.display_matrix);
    const Picture picture = DecodePicture(Path("upright.mp4"));
    ASSERT_EQ(picture.height, 160);
    const double top = MeanLuma(picture, 0, 16);
    const double bottom = MeanLuma(picture, 144, 160);
    if (c.white_on_top) {
        EXPECT_GT(top, 200.0);
        EXPECT_LT(bottom, 60.0);
    } else {
        EXPECT_LT(top, 60.0);
        EXPECT_GT(bottom, 200.0);
    }

    // Cropped and scaled after the turn: the bands are those of the upright picture.
    const StreamInfo scaled = Convert(input, "-vcodec mpeg4 -croptop 16 -s 48x72", "scaled.mp4");
    EXPECT_EQ(scaled.width, 48);
    EXPECT_EQ(scaled.height, 72);
    EXPECT_EQ(scaled.sample_aspect.num, scaled.sample_aspect.den) << "square pixels";

    const StreamInfo copied = Convert(input, "-vcodec copy", "copied.mp4");
    EXPECT_EQ(copied.width, 160);
    EXPECT_EQ(copied.height, 96);
    EXPECT_TRUE(copied.display_matrix);

    const StreamInfo stored = Convert(input, "-noautorotate -vcodec mpeg4", "stored.mp4");
    EXPECT_EQ(stored.width, 160);
    EXPECT_EQ(stored.height, 96);
    EXPECT_TRUE(stored.display_matrix);
}

const TurnCase kTurns[] = {
    {"Clockwise90", 90.0, true},
    {"Clockwise270", 270.0, false},
};

INSTANTIATE_TEST_SUITE_P(DisplayMatrix, PortraitClips, ::testing::ValuesIn(kTurns),
                         [](const auto& param) { return std::string(param.param.name); });

// A 16:9 PAL disc picture (720x576, pixels 64:45) letterboxed into 320x240 as
// the catalogue asks for it (by its displayed size, 1024x576): the picture is
// 320x180 with 30-pixel bands above and below, in square pixels.
TEST_F(ConversionTest, AnamorphicSourceIsLetterboxedInSquarePixels) {
    ClipSpec spec;
    spec.width = 720;
    spec.height = 576;
    spec.seconds = 0.2;
    spec.audio_codec.clear();
    spec.sample_aspect_num = 64;
    spec.sample_aspect_den = 45;
    const std::string input = Path("dvd.mp4");
    ASSERT_TRUE(GenerateClip(input, spec));
    const StreamInfo out = Convert(input, "-vcodec mpeg4 -qscale 2 -s 320x180 -padtop 30 -padbottom 30", "box.mp4");
    EXPECT_EQ(out.width, 320);
    EXPECT_EQ(out.height, 240);
    EXPECT_EQ(out.sample_aspect.num, out.sample_aspect.den);
    const Picture picture = DecodePicture(Path("box.mp4"));
    ASSERT_EQ(picture.height, 240);
    EXPECT_LT(MeanLuma(picture, 0, 28), 24.0) << "top band";
    EXPECT_LT(MeanLuma(picture, 212, 240), 24.0) << "bottom band";
    EXPECT_GT(MeanLuma(picture, 34, 206), 60.0) << "the picture between the bands";
}

// Absurd pixel shapes are taken as square, with a line in the log.
TEST_F(ConversionTest, AnAbsurdSampleAspectCountsAsSquare) {
    ClipSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.seconds = 0.2;
    spec.audio_codec.clear();
    spec.sample_aspect_num = 255;
    spec.sample_aspect_den = 1;
    const std::string input = Path("absurd.mp4");
    ASSERT_TRUE(GenerateClip(input, spec));
    const StreamInfo out = Convert(input, "-vcodec mpeg4", "square.mp4");
    EXPECT_EQ(out.width, 64);
    EXPECT_EQ(out.sample_aspect.num, out.sample_aspect.den);
    EXPECT_NE(messages_.find("taken as square"), std::string::npos) << messages_;
}

// A 10-bit HLG clip (a mid-grey and a red patch) into an 8-bit H.264 output is
// tone-mapped to BT.709 and tagged so. Mid-grey, HLG signal 0.5, is 1000 x
// (1/12)^1.2 = 50.6 cd/m2 on the 1000 cd/m2 reference display: 0.506 of SDR
// white, which BT.709 encodes as 0.71 (181 of 255) and the Mobius curve leaves
// nearly alone; it must stay neutral. The red patch is about 139 cd/m2 of pure
// BT.709 red there, above SDR white: the curve rolls it off near the top of the
// scale, and green and blue stay near 0. An untouched HLG picture shown as
// BT.709 would give a pale brownish red (about 164, 58, 28) instead. A 10-bit
// HEVC output keeps HDR with its tags.
TEST_F(ConversionTest, HlgSourceIsToneMappedForAnEightBitOutput) {
    ClipSpec spec;
    spec.width = 128;
    spec.height = 64;
    spec.seconds = 0.2;
    spec.audio_codec.clear();
    spec.video_codec = "libx265";
    spec.pixel_format = "yuv420p10le";
    spec.hlg_patches = true;
    const std::string input = Path("hlg.mp4");
    ASSERT_TRUE(GenerateClip(input, spec));

    const StreamInfo sdr = Convert(input, "-vcodec libx264 -pix_fmt yuv420p -qscale 1", "sdr.mp4");
    EXPECT_EQ(sdr.pixel_format, "yuv420p");
    EXPECT_EQ(sdr.color_primaries, "bt709");
    EXPECT_EQ(sdr.color_transfer, "bt709");
    EXPECT_EQ(sdr.color_matrix, "bt709");
    EXPECT_EQ(sdr.color_range, "tv");
    const RgbPicture picture = DecodeRgbPicture(Path("sdr.mp4"));
    ASSERT_EQ(picture.width, 128);
    constexpr int kTolerance = 15;  // of 255, for the curve's knee and the encoder together
    const std::array<int, 3> grey = picture.At(32, 32);
    for (const int channel : grey) {
        EXPECT_NEAR(channel, 181, kTolerance) << "mid-grey";
    }
    const std::array<int, 3> red = picture.At(96, 32);
    EXPECT_GE(red[0], 200) << "red";
    EXPECT_LT(red[1], 25) << "red has no green";
    EXPECT_LT(red[2], 25) << "red has no blue";

    const StreamInfo hdr = Convert(input, "-vcodec libx265 -pix_fmt yuv420p10le", "hdr.mp4");
    EXPECT_EQ(hdr.pixel_format, "yuv420p10le");
    EXPECT_EQ(hdr.color_primaries, "bt2020");
    EXPECT_EQ(hdr.color_transfer, "arib-std-b67");
    EXPECT_EQ(hdr.color_matrix, "bt2020nc");
}

struct ColourCase {
    const char* name;
    const char* format;  // of the source
    int height;
    AVColorPrimaries primaries;
    AVColorTransferCharacteristic transfer;
    AVColorSpace matrix;
    const char* output;  // the encoder's format
    bool tone_mapped;
    bool noted;
    AVColorPrimaries out_primaries;
    AVColorTransferCharacteristic out_transfer;
    AVColorSpace out_matrix;
};

void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class ColourPlans : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourPlans, TagTheOutputAndToneMapOnlyWhatNeedsIt) {
    const ColourCase& c = GetParam();
    AVCodecParameters source{};
    source.format = av_get_pix_fmt(c.format);
    source.height = c.height;
    source.color_primaries = c.primaries;
    source.color_trc = c.transfer;
    source.color_space = c.matrix;
    const AVPixelFormat output = av_get_pix_fmt(c.output);
    const ColourPlan plan = PlanColours(source, output);
    EXPECT_EQ(!plan.tone_mapping.empty(), c.tone_mapped) << plan.tone_mapping;
    EXPECT_EQ(!plan.notes.empty(), c.noted);
    AVCodecContext encoder{};
    encoder.pix_fmt = output;
    TagEncoder(plan, &encoder);
    EXPECT_EQ(encoder.color_primaries, c.out_primaries);
    EXPECT_EQ(encoder.color_trc, c.out_transfer);
    EXPECT_EQ(encoder.colorspace, c.out_matrix);
}

constexpr AVColorPrimaries kPri709 = AVCOL_PRI_BT709;
constexpr AVColorPrimaries kPri2020 = AVCOL_PRI_BT2020;
constexpr AVColorPrimaries kPri601 = AVCOL_PRI_SMPTE170M;
constexpr AVColorPrimaries kPriNone = AVCOL_PRI_UNSPECIFIED;
constexpr AVColorTransferCharacteristic kHlg = AVCOL_TRC_ARIB_STD_B67;
constexpr AVColorTransferCharacteristic kPq = AVCOL_TRC_SMPTE2084;
constexpr AVColorTransferCharacteristic kTrc709 = AVCOL_TRC_BT709;
constexpr AVColorTransferCharacteristic kTrc601 = AVCOL_TRC_SMPTE170M;
constexpr AVColorTransferCharacteristic kTrcNone = AVCOL_TRC_UNSPECIFIED;
constexpr AVColorSpace kMat709 = AVCOL_SPC_BT709;
constexpr AVColorSpace kMat2020 = AVCOL_SPC_BT2020_NCL;
constexpr AVColorSpace kMat601 = AVCOL_SPC_SMPTE170M;
constexpr AVColorSpace kMatNone = AVCOL_SPC_UNSPECIFIED;

const ColourCase kColourCases[] = {
    {"HlgIntoEightBit", "yuv420p10le", 1080, kPri2020, kHlg, kMat2020, "yuv420p", true, false, kPri709, kTrc709,
     kMat709},
    {"HlgKeptInTenBit", "yuv420p10le", 1080, kPri2020, kHlg, kMat2020, "yuv420p10le", false, false, kPri2020, kHlg,
     kMat2020},
    {"PqWithBt709PrimariesTakenAsBt2020", "yuv420p10le", 2160, kPri709, kPq, kMat2020, "yuv420p", true, true,
     kPri709, kTrc709, kMat709},
    {"HlgTagOnEightBitNotTrusted", "yuv420p", 1080, kPri2020, kHlg, kMat2020, "yuv420p", false, true, kPri709,
     kTrc709, kMat709},
    {"UntaggedHdKeepsItsMatrixInAnSdOutput", "yuv420p", 1080, kPriNone, kTrcNone, kMatNone, "yuv420p", false, false,
     kPri709, kTrc709, kMat709},
    {"UntaggedSd", "yuv420p", 576, kPriNone, kTrcNone, kMatNone, "yuv420p", false, false, kPri601, kTrc601, kMat601},
    {"RgbSourceGetsTheScalersMatrix", "rgb24", 1080, kPriNone, kTrcNone, kMatNone, "yuv420p", false, false, kPri709,
     kTrc709, kMat601},
    {"RgbOutputHasNoMatrix", "yuv420p", 1080, kPri709, kTrc709, kMat709, "rgb24", false, false, kPri709, kTrc709,
     AVCOL_SPC_RGB},
};

INSTANTIATE_TEST_SUITE_P(Sources, ColourPlans, ::testing::ValuesIn(kColourCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vidmill::test
