#include "ConversionSupport.h"
#include "GenerateClip.h"

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

// TV captures and camcorder files are interlaced: their two fields show
// different moments, which a progressive output shows as combs on everything
// that moves unless the pictures are deinterlaced.
namespace vidmill::test {
namespace {

// How far, on average, each odd row stands out from the rows around it
// (luma steps); two fields of different moments make it large.
double Combing(const Picture& picture) {
    double sum = 0.0;
    int64_t count = 0;
    for (int y = 1; y + 1 < picture.height; y += 2) {
        for (int x = 0; x < picture.width; ++x) {
            sum += std::abs(2 * picture.At(x, y) - picture.At(x, y - 1) - picture.At(x, y + 1)) / 2.0;
            ++count;
        }
    }
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

double MostCombing(const std::string& path) {
    double most = 0.0;
    for (const Picture& picture : DecodePictures(path)) {
        most = std::max(most, Combing(picture));
    }
    return most;
}

struct InterlaceCase {
    const char* name;
    bool interlaced_source;
    const char* options;
    bool deinterlaced;  // the output is free of combs and the log says why
};

void PrintTo(const InterlaceCase& c, std::ostream* out) { *out << c.name; }

class Interlacing : public ConversionTest, public ::testing::WithParamInterface<InterlaceCase> {};

TEST_P(Interlacing, IsUndoneWhereTheSourceSaysSoUnlessTurnedOff) {
    const InterlaceCase& c = GetParam();
    ClipSpec spec;
    spec.width = 160;
    spec.height = 96;
    spec.seconds = 0.4;
    spec.audio_codec.clear();
    spec.video_codec = "mpeg2video";
    spec.interlaced = c.interlaced_source;
    ASSERT_TRUE(GenerateClip(Path("capture.ts"), spec));
    const double source = MostCombing(Path("capture.ts"));
    if (c.interlaced_source) {
        ASSERT_GT(source, 10.0) << "the source shows its fields";
    }

    Convert(Path("capture.ts"), std::string("-vcodec mpeg4 -qscale 2 ") + c.options, "out.mp4");
    const double output = MostCombing(Path("out.mp4"));
    const bool said = messages_.find("is interlaced (top field first): its pictures are deinterlaced") !=
                      std::string::npos;
    EXPECT_EQ(said, c.deinterlaced && *c.options == '\0') << messages_;
    if (c.deinterlaced) {
        EXPECT_LT(output, 3.0) << "source " << source;
    } else {
        EXPECT_NEAR(output, source, 2.0) << "pictures kept as they are";
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, Interlacing,
                         ::testing::Values(InterlaceCase{"InterlacedByDefault", true, "", true},
                                           InterlaceCase{"InterlacedTurnedOff", true, "-nodeinterlace", false},
                                           InterlaceCase{"InterlacedAskedFor", true, "-deinterlace", true},
                                           InterlaceCase{"ProgressiveUntouched", false, "", false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vidmill::test
