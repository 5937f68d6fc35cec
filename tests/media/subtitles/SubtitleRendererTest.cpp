/*
 * Checks what a SubtitleRenderer paints into a BGRA frame by comparing the frame before and after
 * a RenderSubtitle call. The tests write small SRT files into a temporary folder, load them by
 * file or by search, render at a time in milliseconds, then measure the changed pixels or read the
 * glyph positions in Layout(). A load has to come before a render, and Layout() describes the
 * latest render, so values needed later are copied first. Injected locale and font functions keep
 * the language and failure cases independent of the machine.
 */
#include "SrtFixtures.h"
#include "TempDir.h"
#include "media/subtitles/SubtitleCodes.h"
#include "media/subtitles/SubtitleRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vidmill {
namespace {

using test::TempDir;
using test::WriteFixture;

constexpr int kWidth = 160;
constexpr int kHeight = 90;

// An opaque dark grey BGRA picture.
std::vector<uint8_t> GreyFrame() {
    std::vector<uint8_t> frame(kWidth * kHeight * 4, 40);
    for (size_t i = 3; i < frame.size(); i += 4) {
        frame[i] = 255;
    }
    return frame;
}

struct Ink {
    int pixels = 0;
    // The start values are turned inside out so that the first changed pixel replaces each of them
    // through min and max. With no change, top stays 90 and bottom stays -1, so the box means
    // something only when pixels is above 0.
    int top = kHeight, bottom = -1, left = kWidth, right = -1;
};

// Finds changed pixels by their first byte, blue, alone, which suits text that alters blue along
// with the other colours. Both frames must be kWidth x kHeight, so a wider frame cannot be
// measured here.
Ink InkOf(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& before) {
    Ink ink;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t at = static_cast<size_t>((y * kWidth + x) * 4);
            if (frame[at] != before[at]) {
                ++ink.pixels;
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        }
    }
    return ink;
}

// An empty locale keeps the language settings of the machine out of the tests. The font lookup
// keeps its default, so tests that draw need an installed font.
SubtitleSystem NoLanguage() {
    SubtitleSystem system;
    system.userLocale = [] { return UserLocale{}; };
    return system;
}

TEST(SubtitleRendering, ChineseTextIsDrawnWhereTheLastLineBelongs) {
    TempDir dir;
    const auto srt = WriteFixture(dir.path(), "zh.srt", test::OneEntrySrt("\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE5\xB9\x95"));
    SubtitleRenderer renderer(NoLanguage());
    ASSERT_EQ(LoadSubtitles(kSubtitleModeFile, renderer, "", srt), 1);
    ASSERT_TRUE(renderer.HasFont()) << "no font found by fontconfig";

    const std::vector<uint8_t> before = GreyFrame();
    std::vector<uint8_t> frame = before;
    RenderSubtitle(renderer, kHeight, frame.data(), kWidth, 1500);
    const Ink ink = InkOf(frame, before);
    // Checked first and fatally, because an empty Ink would make the position checks below
    // meaningless.
    ASSERT_GT(ink.pixels, 40) << "four CJK characters left almost no ink";
    // The only line's top is at height - 10 - 16 and its glyphs end within the line.
    const int lineTop = kHeight - 10 - 16;
    // lineTop is 90 - 10 - 16 = 64: ink may start two rows early, at 62, and must end above row
    // 80, where the bottom margin begins.
    EXPECT_GE(ink.top, lineTop - 2);
    EXPECT_LT(ink.bottom, kHeight - 10);
    // Centred: the ink's middle lies near the frame's middle.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, kWidth / 2.0, 4.0);
    EXPECT_GT(ink.right - ink.left, 4 * 10);

    // Another time with nothing due leaves the frame alone.
    std::vector<uint8_t> quiet = before;
    RenderSubtitle(renderer, kHeight, quiet.data(), kWidth, 5000);
    EXPECT_EQ(quiet, before);
}

TEST(SubtitleRendering, TwoLinesAndTheLayoutFollowsTextAndFrame) {
    TempDir dir;
    const auto srt = WriteFixture(dir.path(), "two.srt",
                                  "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\nWorld\r\n\r\n"
                                  "2\r\n00:00:03,000 --> 00:00:04,000\r\nBye\r\n");
    SubtitleRenderer renderer(NoLanguage());
    ASSERT_EQ(renderer.Load(kSubtitleModeFile, "", srt), 1);
    ASSERT_TRUE(renderer.HasFont());

    const std::vector<uint8_t> before = GreyFrame();
    std::vector<uint8_t> frame = before;
    // 1000 ms is the exact start of the entry, so the start time counts as inside it.
    RenderSubtitle(renderer, kHeight, frame.data(), kWidth, 1000);
    EXPECT_EQ(renderer.Layout().lineCount, 2);
    const Ink two = InkOf(frame, before);
    // Two 16-pixel lines start at 90 - 10 - 32 = 48, so ink is allowed from 46. It must begin
    // before 64, or the first line would be sitting in the second one's place.
    EXPECT_GE(two.top, kHeight - 10 - 32 - 2);
    EXPECT_LT(two.top, kHeight - 10 - 16);  // the first line lies above the last line's top
    EXPECT_LT(two.bottom, kHeight - 10);

    frame = before;
    RenderSubtitle(renderer, kHeight, frame.data(), kWidth, 3500);
    EXPECT_EQ(renderer.Layout().lineCount, 1);
    const Ink one = InkOf(frame, before);
    EXPECT_GE(one.top, kHeight - 10 - 16 - 2);

    // The same text on a wider frame is centred again for that frame.
    const int firstX = renderer.Layout().glyphs.front().x;
    std::vector<uint8_t> wide(static_cast<size_t>(kWidth * 2 * kHeight * 4), 0);
    RenderSubtitle(renderer, kHeight, wide.data(), kWidth * 2, 3500);
    // Doubling the width from 160 to 320 moves the centre from 80 to 160, so the first glyph
    // shifts right by 80.
    EXPECT_EQ(renderer.Layout().glyphs.front().x, firstX + kWidth / 2);

    // A bigger font takes effect on the glyphs, not only on the line spacing.
    const int smallRows = renderer.Layout().glyphs.front().rows;
    renderer.SetFontSize(32);
    renderer.SetBottomMargin(1);  // ignored: only margins above 1 are taken
    frame = before;
    RenderSubtitle(renderer, kHeight, frame.data(), kWidth, 3500);
    EXPECT_EQ(renderer.FontSize(), 32);
    EXPECT_EQ(renderer.BottomMargin(), 10);
    EXPECT_GT(renderer.Layout().glyphs.front().rows, smallRows + 6);
    EXPECT_GE(InkOf(frame, before).top, kHeight - 10 - 32 - 3);
}

TEST(SubtitleRendering, ASpaceTakesTheFontsAdvance) {
    // "Hello, World!" with the font found on the system: the "W" after the
    // space starts further right of the "," than in "Hello,World!", by the
    // font's advance for a space, and the line is that much wider.
    TempDir dir;
    const auto srt = WriteFixture(dir.path(), "space.srt",
                                  "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello, World!\r\n\r\n"
                                  "2\r\n00:00:03,000 --> 00:00:04,000\r\nHello,World!\r\n");
    SubtitleRenderer renderer(NoLanguage());
    ASSERT_EQ(renderer.Load(kSubtitleModeFile, "", srt), 1);
    ASSERT_TRUE(renderer.HasFont());
    // Returns the distance from the sixth glyph, the comma, to the seventh, the W, and the width
    // of the whole line. Both go back by value because the glyph list belongs to the renderer and
    // changes with the next call.
    const auto gapAndWidth = [&](int64_t timeMs) {
        std::vector<uint8_t> frame = GreyFrame();
        RenderSubtitle(renderer, kHeight, frame.data(), kWidth, timeMs);
        const std::vector<SubtitleGlyph>& glyphs = renderer.Layout().glyphs;
        EXPECT_EQ(glyphs.size(), 12u) << timeMs;  // the space draws nothing
        // ASSERT macros cannot be used in a lambda that returns a value, so EXPECT reports a wrong
        // count and this return keeps the indexing below in range.
        if (glyphs.size() != 12u) {
            return std::pair<int, int>{0, 0};
        }
        return std::pair<int, int>{glyphs[6].x - glyphs[5].x, glyphs.back().x + glyphs.back().width - glyphs.front().x};
    };
    const auto [spaced_gap, spaced_width] = gapAndWidth(1000);
    const auto [joined_gap, joined_width] = gapAndWidth(3000);
    EXPECT_GE(spaced_gap - joined_gap, 3);  // a space of a 16-pixel font
    EXPECT_LE(spaced_gap - joined_gap, 8);
    EXPECT_EQ(spaced_width - joined_width, spaced_gap - joined_gap);
}

TEST(SubtitleRendering, WithoutAFontNothingIsDrawnAndTheLoadStillSucceeds) {
    TempDir dir;
    const auto srt = WriteFixture(dir.path(), "a.srt", test::OneEntrySrt("text"));
    struct Case {
        const char* label;
        std::function<std::optional<FontFile>()> findFont;
    };
    // Three ways to end up without a font: no lookup result, a path to nothing, and a file that
    // exists but holds subtitle text.
    const Case cases[] = {
        {"fontconfig finds nothing", [] { return std::optional<FontFile>(); }},
        {"font file missing", [&] { return std::optional<FontFile>(FontFile{dir.path() / "SIMHEI.TTF", 0}); }},
        {"not a font", [&] { return std::optional<FontFile>(FontFile{srt, 0}); }},
    };
    for (const Case& c : cases) {
        SubtitleSystem system = NoLanguage();
        system.findFont = c.findFont;
        SubtitleRenderer renderer(system);
        // The load result speaks for the subtitles alone: 1 comes back although no font could be
        // opened.
        EXPECT_EQ(LoadSubtitles(kSubtitleModeFile, renderer, "", srt), 1) << c.label;
        EXPECT_FALSE(renderer.HasFont()) << c.label;
        const std::vector<uint8_t> before = GreyFrame();
        std::vector<uint8_t> frame = before;
        RenderSubtitle(renderer, kHeight, frame.data(), kWidth, 1500);
        EXPECT_EQ(frame, before) << c.label;
    }
}

TEST(SubtitleRendering, FailedLoadsLeaveTheRendererInert) {
    TempDir dir;
    const auto noEntries = WriteFixture(dir.path(), "bad.srt", "1\r\nno timing here\r\nx\r\n");
    struct Case {
        int mode;
        std::filesystem::path source;
        std::filesystem::path srt;
        int result;
    };
    const Case cases[] = {
        {kSubtitleModeFile, "", noEntries, kSubtitleNoEntries},
        {kSubtitleModeFile, "", dir.path() / "missing.srt", kSubtitleOpenFailed},
        {kSubtitleModeSearch, "video.avi", "", kSubtitleNoFolder},
        {kSubtitleModeSearch, dir.path() / "bad.avi", "", kSubtitleNoEntries},  // finds bad.srt, its own name
        {kSubtitleModeSearch, dir.path() / "Film.avi", "", kSubtitleNotFound},  // another one-word name
        {0, dir.path() / "Film.avi", noEntries, kSubtitleBadMode},
    };
    for (const Case& c : cases) {
        // A fresh renderer for each case, so that HasFont() cannot be left true by an earlier one;
        // after a failed load it must be false even where a system font exists.
        SubtitleRenderer renderer(NoLanguage());
        EXPECT_EQ(LoadSubtitles(c.mode, renderer, c.source, c.srt), c.result) << c.srt << c.source;
        EXPECT_FALSE(renderer.HasFont());
        std::vector<uint8_t> frame = GreyFrame();
        RenderSubtitle(renderer, kHeight, frame.data(), kWidth, 1500);
        EXPECT_EQ(frame, GreyFrame());
    }
}

TEST(SubtitleRendering, SearchUsesTheInjectedLanguage) {
    TempDir dir;
    WriteFixture(dir.path(), "Show.S01E02.chs.srt", test::OneEntrySrt("\xE4\xB8\xAD"));
    WriteFixture(dir.path(), "Show.S01E02.eng.srt", test::OneEntrySrt("E"));
    struct Case {
        std::vector<std::string> tags;
        const char* text;
    };
    const Case cases[] = {
        {{}, "\xE4\xB8\xAD"},  // no tag matches: the first file in name order
        {{"en", "eng"}, "E"},
    };
    for (const Case& c : cases) {
        SubtitleSystem system;
        // Captures c by reference, which holds because the renderer is gone before the loop moves
        // on.
        system.userLocale = [&] {
            UserLocale locale;
            locale.languageTags = c.tags;
            return locale;
        };
        system.findFont = [] { return std::optional<FontFile>(); };
        SubtitleRenderer renderer(system);
        ASSERT_EQ(LoadSubtitles(kSubtitleModeSearch, renderer, dir.path() / "Show.S01E02.avi", ""), 1);
        std::string text;
        // Track 1 is the result of the load above, and 0 from FindText means that an entry was due
        // at 1500 ms.
        ASSERT_EQ(renderer.Parser().FindText(1, 1500, text), 0);
        EXPECT_EQ(text, c.text);
    }
}

}  // namespace
}  // namespace vidmill
