/*
 * Converts a short clip with a DVD target, then reads the written file's raw bytes to see which
 * frame size and display shape its header states. Each table row picks a source shape and a
 * target; the profile rows also send their options through ApplyLetterbox before converting. The
 * frame size is the same for both source shapes, so only the aspect code tells them apart.
 */
#include "ConversionSupport.h"
#include "catalogue/CommandComposition.h"

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

// DVD video carries the display shape players accept (4:3 or 16:9) in its
// MPEG-2 sequence header, on a full disc frame.
namespace vidmill::test {
namespace {

struct SequenceHeader {
    int width = 0, height = 0;
    int aspect_code = 0;  // 1 square pixels, 2 4:3, 3 16:9, 4 2.21:1
};

// The first MPEG-1/2 sequence header of a file.
SequenceHeader FirstSequenceHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The explicit length 4 keeps the leading zero bytes; without it the text would end at once
    // and match at offset 0.
    const size_t at = data.find(std::string("\x00\x00\x01\xb3", 4));
    SequenceHeader header;
    // Bytes up to at + 7 are read below. A missing or cut-off header returns zeros, which match no
    // row.
    if (at == std::string::npos || at + 8 > data.size()) {
        return header;
    }
    // Plain char may be signed, and a byte above 0x7f would then spoil the shifts.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(data[at + i]); };
    // Width and height are 12 bits each and share the middle byte: 2D 02 40 gives 0x2D0 = 720 and
    // 0x240 = 576.
    header.width = (byte(4) << 4) | (byte(5) >> 4);
    header.height = ((byte(5) & 0x0f) << 8) | byte(6);
    header.aspect_code = byte(7) >> 4;
    return header;
}

struct DiscCase {
    const char* name;
    const char* target;
    bool wide_source;
    bool through_profile;  // with the bands and shape the profile's options get
    int width, height, aspect_code;
};

void PrintTo(const DiscCase& c, std::ostream* out) { *out << c.name; }

class DiscAspect : public ConversionTest, public ::testing::WithParamInterface<DiscCase> {};

TEST_P(DiscAspect, SequenceHeaderNamesTheDisplayShape) {
    const DiscCase& c = GetParam();
    const std::string input = c.wide_source ? Clips().wide_mp4 : Clips().pal_mp4;
    std::string options = std::string("-target ") + c.target + " -t 0.2 ";
    if (c.through_profile) {
        options = ApplyLetterbox(options + (c.height == 576 ? "-s 720x576 " : "-s 720x480 "), 1,
                                 c.wide_source ? 192 : 160, c.wide_source ? 108 : 120);
    }
    Convert(input, options, "disc.mpg");
    const SequenceHeader header = FirstSequenceHeader(Path("disc.mpg"));
    EXPECT_EQ(header.width, c.width) << options;
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.aspect_code, c.aspect_code);
}

INSTANTIATE_TEST_SUITE_P(Targets, DiscAspect,
                         ::testing::Values(DiscCase{"PalFrom4By3", "pal-dvd", false, false, 720, 576, 2},
                                           DiscCase{"PalFrom16By9", "pal-dvd", true, false, 720, 576, 3},
                                           DiscCase{"NtscFrom4By3", "ntsc-dvd", false, false, 720, 480, 2},
                                           DiscCase{"NtscFrom16By9", "ntsc-dvd", true, false, 720, 480, 3},
                                           DiscCase{"PalProfileFrom4By3", "pal-dvd", false, true, 720, 576, 2},
                                           DiscCase{"NtscProfileFrom16By9", "ntsc-dvd", true, true, 720, 480, 3}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vidmill::test
