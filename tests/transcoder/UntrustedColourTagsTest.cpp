#include "ConversionSupport.h"

#include <ostream>
#include <string>

// A source whose colour description holds values the libraries do not name
// (the fixture: an MPEG-4 Part 2 stream, 32x24, declaring primaries 205, a
// BT.601 transfer, the RGB matrix and full range, found by fuzzing). The
// unnamed value is taken as unspecified, said so in the log, and never reaches
// the output; the named tags are kept.
namespace vidmill::test {
namespace {

constexpr const char* kFixture = VIDMILL_SOURCE_DIR "/tests/transcoder/fixtures/colour-primaries-205.m4v";

struct TagCase {
    const char* name;
    const char* options;
    const char* output;
    int colour_box_primaries;  // the number the output's colour box carries; -1: no box
    const char* stream_primaries;  // as the probe reads them; null: not checked
};

void PrintTo(const TagCase& c, std::ostream* out) { *out << c.name; }

class UnnamedColourTags : public ConversionTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(UnnamedColourTags, CountAsUnspecified) {
    const TagCase& c = GetParam();
    const StreamInfo video = Convert(kFixture, c.options, c.output);
    EXPECT_EQ(video.width, 32);
    EXPECT_EQ(Mp4ColourPrimaries(Path(c.output)), c.colour_box_primaries);
    if (c.stream_primaries != nullptr) {
        EXPECT_EQ(video.color_primaries, c.stream_primaries);
    }
    EXPECT_EQ(video.color_transfer, "smpte170m");
    EXPECT_EQ(video.color_range, "pc");
    EXPECT_NE(messages_.find("Stream #0.0: The source's colour primaries value 205 is not a known one; it is taken "
                             "as unspecified"),
              std::string::npos)
        << messages_;
}

const TagCase kTagCases[] = {
    // Unspecified primaries are those the picture implies (BT.601 below 720 lines).
    {"Encoded", "-vcodec mpeg4", "encoded.mp4", AVCOL_PRI_SMPTE170M, "smpte170m"},
    // The copied bitstream still says 205 (the probe decodes it); the container says nothing.
    {"Copied", "-vcodec copy", "copied.mp4", -1, nullptr},
};

INSTANTIATE_TEST_SUITE_P(FoundByFuzzing, UnnamedColourTags, ::testing::ValuesIn(kTagCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vidmill::test
