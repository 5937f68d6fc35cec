#include "ConversionSupport.h"

#include <ostream>
#include <string>

// An H.264 output with a declared level keeps within that level's macroblock
// rate: a picture rate beyond it is halved, as devices play only what their
// level promises.
namespace vidmill::test {
namespace {

struct LevelCase {
    const char* name;
    const char* options;
    int64_t pictures;  // in the 2 s clip
    bool halved;
};

void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.name; }

class LevelRates : public ConversionTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelRates, StayWithinTheDeclaredLevel) {
    const LevelCase& c = GetParam();
    const StreamInfo video =
        Convert(Clips().pal_mp4, std::string("-vcodec libx264 -preset ultrafast ") + c.options, "level.mp4");
    EXPECT_NEAR(static_cast<double>(video.packets), static_cast<double>(c.pictures), 1.0);  // the last may be shown once
    EXPECT_EQ(messages_.find("is beyond the encoder's level") != std::string::npos, c.halved) << messages_;
}

// 160x120 is 80 macroblocks: level 1.1 decodes 3000 a second (37.5 pictures),
// level 3.1 108000.
INSTANTIATE_TEST_SUITE_P(Table, LevelRates,
                         ::testing::Values(LevelCase{"FiftyBeyondLevel11", "-r 50 -level 1.1", 50, true},
                                           LevelCase{"FiftyWithinLevel31", "-r 50 -level 3.1", 100, false},
                                           LevelCase{"TwentyFiveWithinLevel11", "-level 1.1", 50, false},
                                           LevelCase{"NoLevel", "-r 50", 100, false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vidmill::test
