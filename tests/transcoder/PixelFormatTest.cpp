#include "ConversionSupport.h"
#include "GenerateClip.h"

#include <ostream>

// Crop, pad, rescale and the subtitle overlay in every kind of pixel format
// the decoders produce: each input format goes through crop and rescale into
// MPEG-4, through pads into its own format (the bands filled in that format)
// and through crop, rescale and pads together.
namespace vidmill::test {
namespace {

struct FormatCase {
    const char* name;
    const char* pixel_format;
    const char* codec;     // the clip's encoder
    const char* file;      // the clip's name (its extension picks the container)
    const char* padded;    // the format of the padded outputs
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

const FormatCase kFormats[] = {
    {"PaletteInPngMov", "pal8", "png", "in.mov", "rgb24"},
    {"PackedRgb", "rgb24", "rawvideo", "in.nut", "rgb24"},
    {"PackedRgbWithAlpha", "rgba", "rawvideo", "in.nut", "rgba"},
    {"SemiPlanar", "nv12", "rawvideo", "in.nut", "nv12"},
    {"TenBit422", "yuv422p10le", "rawvideo", "in.nut", "yuv422p10le"},
    {"Planar444", "yuv444p", "rawvideo", "in.nut", "yuv444p"},
    {"Planar422", "yuv422p", "rawvideo", "in.nut", "yuv422p"},
    {"PackedYuv422", "yuyv422", "rawvideo", "in.nut", "yuyv422"},
    {"Grey", "gray", "rawvideo", "in.nut", "gray"},
    {"Grey16", "gray16le", "rawvideo", "in.nut", "gray16le"},
};

class PixelFormatTable : public ConversionTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PixelFormatTable, CropPadRescaleAndOverlay) {
    const FormatCase& c = GetParam();
    ClipSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.seconds = 0.4;
    spec.audio_codec.clear();
    spec.video_codec = c.codec;
    spec.pixel_format = c.pixel_format;
    const std::string input = Path(c.file);
    ASSERT_TRUE(GenerateClip(input, spec));

    const StreamInfo cropped = Convert(input, "-vcodec mpeg4 -croptop 8 -cropleft 8 -s 48x32", "crop.avi");
    EXPECT_EQ(cropped.width, 48);
    EXPECT_EQ(cropped.height, 32);
    EXPECT_EQ(cropped.packets, 10);

    // Same size and format: the picture is copied between bands of the pad colour.
    const std::string same = std::string("-vcodec rawvideo -pix_fmt ") + c.padded;
    const StreamInfo padded = Convert(input, same + " -padtop 8 -padbottom 8 -padleft 8 -padright 8", "pad.nut");
    EXPECT_EQ(padded.width, 80);
    EXPECT_EQ(padded.height, 64);
    EXPECT_EQ(padded.packets, 10);
    const Picture picture = DecodePicture(Path("pad.nut"));
    ASSERT_EQ(picture.width, 80);
    EXPECT_LE(picture.At(2, 2), 20) << "band";
    EXPECT_LE(picture.At(77, 61), 20) << "band";
    EXPECT_GT(picture.At(12, 32), 150) << "the white bar inside the bands";

    // Bands around the picture at its own size in MPEG-4's format: the
    // picture is converted into the window behind the left band (8 pixels in,
    // not where the scaler's vector code may write a row).
    const StreamInfo converted =
        Convert(input, "-vcodec mpeg4 -padtop 8 -padbottom 8 -padleft 8 -padright 8", "converted.avi");
    EXPECT_EQ(converted.width, 80);
    EXPECT_EQ(converted.height, 64);
    EXPECT_EQ(converted.packets, 10);
    EXPECT_GT(DecodePicture(Path("converted.avi")).At(12, 32), 150) << "the white bar inside the bands";

    const StreamInfo both = Convert(input, same + " -cropleft 8 -s 32x24 -padtop 8 -padbottom 8", "both.nut");
    EXPECT_EQ(both.width, 32);
    EXPECT_EQ(both.height, 40);
    EXPECT_EQ(both.packets, 10);

    // The host draws a white square in the top left corner of every picture.
    const StreamInfo overlaid = Convert(input, "-vcodec mpeg4 -qscale 2 -cropright 8", "overlay.avi", true);
    EXPECT_EQ(overlaid.width, 56);
    EXPECT_GT(DecodePicture(Path("overlay.avi"), 0.2).At(4, 4), 200);
}

INSTANTIATE_TEST_SUITE_P(Formats, PixelFormatTable, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& param) { return param.param.name; });

TEST_F(TranscoderTest, PadsInAPaletteFormatAreRefusedWithAMessage) {
    ClipSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.seconds = 0.2;
    spec.audio_codec.clear();
    spec.video_codec = "png";
    spec.pixel_format = "pal8";
    const std::string input = (dir_ / "pal.mov").string();
    ASSERT_TRUE(GenerateClip(input, spec));
    ParseOutcome parsed = Prepare("-an -vcodec rawvideo -pix_fmt pal8 -padtop 8", "pal.nut", input);
    ASSERT_EQ(parsed.result, 0) << parsed.errors;
    TestHost host;
    const RunOutcome run = RunPiece(*parsed.ctx, host);
    EXPECT_TRUE(run.aborted);
    EXPECT_NE(run.errors.find("error padding picture\n"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace vidmill::test
