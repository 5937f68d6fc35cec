/*
 * Checks how a profile becomes an option string for the converter, how that string's frame size is
 * adapted to the source picture, and how the output path is built. ComposeOptions writes "-key
 * value " pairs; ApplyLetterbox then searches such text for the size option and replaces it with a
 * smaller picture plus padding. The expected strings are exact, including doubled spaces where an
 * option was cut out and replaced. The trailing space after each pair matters, because the size is
 * recognised only with it.
 */
#include "catalogue/CommandComposition.h"

#include <gtest/gtest.h>

namespace vidmill {
namespace {

// Name and key are the same here; the type, group and lists stay empty, as composing does not need
// them in these tests.
SubParameters P(const char* key, const char* value) {
    SubParameters p;
    p.name = key;
    p.key = key;
    p.value = value;
    return p;
}

TEST(CompositionTest, ComposeOptions) {
    ConvertSetting profile;
    profile.extname = "avi";
    profile.format = "avi";
    // The third has no key and the fourth no value, so neither leaves a trace in the text.
    profile.parameters = {P("vcodec", "mpeg4"), P("s", "320x240"), P("", "no key"), P("t", ""), P("vb", "768"),
                          P("ab", "128")};
    EXPECT_EQ(ComposeOptions(profile), "-vcodec mpeg4 -s 320x240 -vb 768 -ab 128 ");
    profile.format = "AVI";
    // No "-f" is added when the format equals the extension, and case is ignored: "AVI" still
    // matches "avi".
    EXPECT_EQ(ComposeOptions(profile), "-vcodec mpeg4 -s 320x240 -vb 768 -ab 128 ");
    profile.extname = "m4v";
    profile.format = "mp4";
    // Here the format differs from the extension and has to be named. It comes last, without a
    // trailing space.
    EXPECT_EQ(ComposeOptions(profile), "-vcodec mpeg4 -s 320x240 -vb 768 -ab 128 -f mp4");
    profile.parameters = {P("x", "a b")};
    profile.format.clear();
    // Values are copied without quoting, so a space inside one splits it in two for whoever parses
    // the text.
    EXPECT_EQ(ComposeOptions(profile), "-x a b ");
    EXPECT_EQ(ComposeOptions(ConvertSetting{}), "");
}

TEST(CompositionTest, ApplyLetterbox) {
    struct Case {
        const char* options;
        // 1 keeps the source's shape; 0 and -1 both stretch the picture to the frame.
        int keepAspect;
        int sourceWidth;
        int sourceHeight;
        const char* expected;
    };
    // A 720x576 source has the ratio 1.25, so at height 240 it is 300 wide, leaving (320 - 300) /
    // 2 = 10 on each side. A 1920x1080 source at width 320 is 180 high, leaving (240 - 180) / 2 =
    // 30 above and below.
    const Case cases[] = {
        // Bars left and right.
        {"-vcodec mpeg4 -s 320x240 -b 768 ", 1, 720, 576, "-vcodec mpeg4  -s 300x240 -padleft 10 -padright 10  -b 768 "},
        // Bars above and below.
        {"-s 320x240 -b 768 ", 1, 1920, 1080, " -s 320x180 -padtop 30 -padbottom 30  -b 768 "},
        // Matching aspect: zero bands.
        {"-s 320x240 ", 1, 640, 480, " -s 320x240 -padtop 0 -padbottom 0  "},
        // Upper-case separator.
        {"-s 320X240 ", 1, 1920, 1080, " -s 320x180 -padtop 30 -padbottom 30  "},
        // 0x0 always means the source size, even with keep-aspect.
        {"-vcodec mpeg4 -s 0x0 -b 768 -s 0x0 ", 1, 720, 576, "-vcodec mpeg4  -b 768  "},
        {"-s 0x0 ", 0, 720, 576, " "},
        // Stretch: unchanged.
        {"-s 320x240 ", 0, 720, 576, "-s 320x240 "},
        {"-s 320x240 ", -1, 720, 576, "-s 320x240 "},
        // No picture in the source (audio): unchanged.
        {"-s 320x240 ", 1, 0, 0, "-s 320x240 "},
        {"-s 320x240 ", 1, 720, 0, "-s 320x240 "},
        // Nothing to parse: unchanged.
        {"-vcodec mpeg4 ", 1, 720, 576, "-vcodec mpeg4 "},
        {"-s 320x240", 1, 720, 576, "-s 320x240"},
        {"-s vga -vcodec libx264 ", 1, 720, 576, "-s vga -vcodec libx264 "},
        {"-s 0x ", 1, 720, 576, "-s 0x "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyLetterbox(c.options, c.keepAspect, c.sourceWidth, c.sourceHeight), c.expected) << c.options;
    }
}

// A DVD frame is shown at 4:3 or 16:9 whatever its pixel count: the shape
// nearer the source's is named, and bands are only for what is left over.
TEST(CompositionTest, DvdFramesTakeTheDiscShapeNearestTheSource) {
    struct Case {
        const char* options;
        int keepAspect;
        int sourceWidth;
        int sourceHeight;
        const char* expected;
    };
    // 1920x804 in the 16:9 frame needs 576 * (16 / 9) / (1920 / 804) = 428.8 lines, cut to 428
    // with bands of 74. 480x480 in the 4:3 frame needs 352 / (4 / 3) = 264 columns, with bands of
    // 44. The svcd case counts pixels as square: 480 * 480 / 640 = 360 lines, with bands of 108.
    const Case cases[] = {
        {"-target pal-dvd -s 720x576 ", 1, 640, 480, "-target pal-dvd  -s 720x576 -padtop 0 -padbottom 0  -aspect 4:3  "},
        {"-target pal-dvd -s 720x576 ", 1, 1920, 1080,
         "-target pal-dvd  -s 720x576 -padtop 0 -padbottom 0  -aspect 16:9  "},
        {"-target ntsc-dvd -s 720x480 ", 1, 1280, 720,
         "-target ntsc-dvd  -s 720x480 -padtop 0 -padbottom 0  -aspect 16:9  "},
        // Wider than 16:9: bands above and below inside the 16:9 frame.
        {"-target pal-dvd -s 720x576 ", 1, 1920, 804,
         "-target pal-dvd  -s 720x428 -padtop 74 -padbottom 74  -aspect 16:9  "},
        // Narrower than 4:3: bands at the sides.
        {"-target ntsc-dvd -s 352x480 ", 1, 480, 480,
         "-target ntsc-dvd  -s 264x480 -padleft 44 -padright 44  -aspect 4:3  "},
        // Stretched: the frame is filled, still at the nearer shape.
        {"-target pal-dvd -s 720x576 ", 0, 1920, 1080, "-target pal-dvd -s 720x576  -aspect 16:9 "},
        // Other targets keep square-pixel letterboxing.
        {"-target pal-svcd -s 480x576 ", 1, 640, 480, "-target pal-svcd  -s 480x360 -padtop 108 -padbottom 108  "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyLetterbox(c.options, c.keepAspect, c.sourceWidth, c.sourceHeight), c.expected) << c.options;
    }
}

TEST(CompositionTest, LetterboxBandsAreEvenAndFillTheFrame) {
    // The last two are extreme shapes, where the picture shrinks to almost nothing and rounding
    // could push the sizes out of balance.
    const std::pair<int, int> sources[] = {{720, 576}, {1920, 1080}, {176, 144}, {853, 480}, {1000, 1}, {1, 1000}};
    for (const auto& [sw, sh] : sources) {
        const std::string text = ApplyLetterbox("-s 480x272 ", 1, sw, sh);
        int w = 0, h = 0, a = 0, b = 0;
        char first[16] = {};
        char second[16] = {};
        // All six fields must be read before the checks below mean anything. The width of 15
        // leaves room for the terminator in the 16-byte buffers.
        ASSERT_EQ(std::sscanf(text.c_str(), " -s %dx%d -%15s %d -%15s %d", &w, &h, first, &a, second, &b), 6) << text;
        EXPECT_EQ(a, b);
        // An exact fit can give an odd band: 1920x1080 at width 480 is 270 high, which would leave
        // 1 line on each side. The picture height has to give way, not the evenness.
        EXPECT_EQ(a % 2, 0) << text;
        EXPECT_GE(a, 0);
        if (std::string(first) == "padleft") {
            // Picture and bands add up to the full frame: 720x576 at height 272 is 340 wide, and
            // 340 + 2 * 70 = 480.
            EXPECT_EQ(w + 2 * a, 480) << text;
            EXPECT_EQ(h, 272);
        } else {
            EXPECT_EQ(h + 2 * a, 272) << text;
            EXPECT_EQ(w, 480);
        }
    }
}

TEST(CompositionTest, MakeOutputPath) {
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    };
    // Only the text after the last dot is replaced, so "my.holiday.clip.avi" keeps its inner dots.
    // A leading dot is part of the name, and a trailing dot does not become a double one. A slash
    // at the end of the folder is not doubled either.
    const Case cases[] = {
        {"/out", "clip.avi", "/out/clip.mp4"},
        {"/out/", "clip.avi", "/out/clip.mp4"},
        {"/out", "clip", "/out/clip.mp4"},
        {"/out", "my.holiday.clip.avi", "/out/my.holiday.clip.mp4"},
        {"/out", ".hidden", "/out/.hidden.mp4"},
        {"/out", "trailing.", "/out/trailing.mp4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeOutputPath(c.folder, c.name, "mp4"), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vidmill
