#include "media/subtitles/SubtitleLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vidmill {
namespace {

// Glyphs of known sizes: every letter is a filled box with an advance of 11,
// a space renders to nothing with an advance of 6, U+2028 cannot be rendered.
class BoxGlyphs : public GlyphSource {
public:
    struct Box {
        int width, rows, left, top;
    };
    int Ascender() const override { return 13; }
    bool SetPixelSize(int) override { return true; }
    bool Render(char32_t ch, GlyphBitmap& bitmap) override {
        if (ch == U'\u2028') {
            return false;
        }
        if (ch == U' ') {
            bitmap = GlyphBitmap{};
            bitmap.advance = 6;
            return true;
        }
        const auto it = boxes.find(ch);
        const Box box = it != boxes.end() ? it->second : Box{8, 12, 1, 12};
        pixels.assign(static_cast<size_t>(box.width * box.rows), 0);
        for (int r = 0; r < box.rows; ++r) {
            for (int c = 0; c < box.width; ++c) {
                pixels[static_cast<size_t>(r * box.width + c)] = static_cast<uint8_t>(1 + (r + c) % 254);
            }
        }
        bitmap = GlyphBitmap{box.width, box.rows, box.width, box.left, box.top, 11, pixels.data()};
        return true;
    }

    std::map<char32_t, Box> boxes;
    std::vector<uint8_t> pixels;
};

struct Placed {
    int x, y;
};

std::vector<Placed> Positions(const SubtitleLayout& layout) {
    std::vector<Placed> out;
    for (const SubtitleGlyph& glyph : layout.glyphs) {
        out.push_back({glyph.x, glyph.y});
    }
    return out;
}

bool operator==(const Placed& a, const Placed& b) { return a.x == b.x && a.y == b.y; }
std::ostream& operator<<(std::ostream& out, const Placed& p) { return out << "(" << p.x << "," << p.y << ")"; }

TEST(SubtitleLayoutRules, LinesAreCentredAndSitAboveTheBottomMargin) {
    // Boxes 8 wide with bearing 1 advance the pen by 10; a glyph's top lies at
    // line top + ascender 13 - bitmap top 12 = line top + 1.
    struct Case {
        const char* label;
        std::u32string text;
        int lines;
        std::vector<Placed> glyphs;
    };
    const int width = 100;
    const int height = 100;
    const int lastLineTop = height - 10 - 16;
    const Case cases[] = {
        {"one line", U"AB", 1, {{41, lastLineTop + 1}, {51, lastLineTop + 1}}},
        // Spaces move the pen by their advance: " A  B " is 6 + 10 + 6 + 6 + 10
        // + 6 = 44 wide, centred at (100 - 44) / 2 = 28.
        {"spaces take their advance", U" A  B ", 1, {{28 + 6 + 1, lastLineTop + 1}, {28 + 28 + 1, lastLineTop + 1}}},
        {"what cannot be rendered takes no room", U"A\u2028B", 1, {{41, lastLineTop + 1}, {51, lastLineTop + 1}}},
        {"two lines, each centred", U"AB\r\nC", 2, {{41, lastLineTop - 16 + 1}, {51, lastLineTop - 16 + 1}, {46, lastLineTop + 1}}},
        // A carriage return centres what came before it but starts no new line;
        // the pen goes on, so the rest is centred as if the line began at 0.
        {"carriage return", U"A\rB", 1, {{46, lastLineTop + 1}, {51, lastLineTop + 1}}},
        {"empty lines count", U"A\n\n", 3, {{46, height - 10 - 48 + 1}}},
    };
    for (const Case& c : cases) {
        BoxGlyphs glyphs;
        SubtitleLayout layout;
        LayOutSubtitle(c.text, glyphs, 16, 10, width, height, layout);
        EXPECT_EQ(layout.lineCount, c.lines) << c.label;
        EXPECT_EQ(Positions(layout), c.glyphs) << c.label;
    }
}

TEST(SubtitleLayoutRules, GlyphPlacementWithinTheLine) {
    BoxGlyphs glyphs;
    glyphs.boxes[U'g'] = {8, 20, 1, 10};   // bottom would be 23 below the line top: moved up to 16
    glyphs.boxes[U'T'] = {8, 15, -2, 15};  // negative bearing
    SubtitleLayout layout;
    LayOutSubtitle(U"gT", glyphs, 16, 10, 40, 20, layout);  // too tall to fit: stays at the top
    ASSERT_EQ(layout.glyphs.size(), 2u);
    // pen: g at 0 + 1, advance 10; T at 10 - 2, advance 7; centring shift (40 - 17) / 2 = 11
    EXPECT_EQ(layout.glyphs[0].x, 12);
    EXPECT_EQ(layout.glyphs[0].y, 16 - 20);
    EXPECT_EQ(layout.glyphs[1].x, 19);
    EXPECT_EQ(layout.glyphs[1].y, 13 - 15);
}

TEST(SubtitleLayoutRules, LargeGlyphsAreClippedToTheirCell) {
    BoxGlyphs glyphs;
    glyphs.boxes[U'W'] = {100, 90, 0, 80};
    SubtitleLayout layout;
    LayOutSubtitle(U"W", glyphs, 80, 10, 200, 200, layout);
    ASSERT_EQ(layout.glyphs.size(), 1u);
    const SubtitleGlyph& glyph = layout.glyphs[0];
    EXPECT_EQ(glyph.width, kGlyphCell);
    EXPECT_EQ(glyph.rows, kGlyphCell);
    // Row 63 of the cell holds row 63 of the source bitmap (100 bytes per row there).
    EXPECT_EQ(glyph.coverage[63 * kGlyphCell + 5], 1 + (63 + 5) % 254);
    // The pen ends at 100 + 0 + 1: centred by (200 - 101) / 2 = 49. Its top
    // lies at ascender 13 - bitmap top 80 = -67 in the line, and the block
    // moves down by 200 - (80 + 10) = 110 to sit 10 above the frame's bottom.
    EXPECT_EQ(glyph.x, 49);
    EXPECT_EQ(glyph.y, 43);
    std::vector<uint8_t> frame(200 * 200 * 4, 0);
    DrawSubtitle(layout, frame.data(), 200, 200, 200 * 4);
    // Only the clipped cell is drawn (its corner has coverage 1, which blends
    // to 0, but its neighbours in the first row and column do not).
    int top = 200, bottom = -1, left = 200, right = -1;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (frame[static_cast<size_t>((y * 200 + x) * 4)] != 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_EQ(top, 43);
    EXPECT_EQ(bottom, 43 + kGlyphCell - 1);
    EXPECT_EQ(left, 49);
    EXPECT_EQ(right, 49 + kGlyphCell - 1);
}

TEST(SubtitleDrawing, BlendFormulaAndClipping) {
    // One 3 x 1 glyph with coverage 0, 128, 255, drawn at column 1 of a 4 x 2 frame.
    SubtitleLayout layout;
    SubtitleGlyph& glyph = layout.glyphs.emplace_back();
    glyph.x = 1;
    glyph.y = 1;
    glyph.width = 3;
    glyph.rows = 1;
    glyph.coverage[0] = 0;
    glyph.coverage[1] = 128;
    glyph.coverage[2] = 255;
    const int stride = 4 * 4 + 8;  // padded rows: the padding must stay untouched
    std::vector<uint8_t> frame(static_cast<size_t>(stride * 2));
    for (size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<uint8_t>(i % 4 == 0 ? 10 : i % 4 == 1 ? 100 : i % 4 == 2 ? 200 : 77);
    }
    const std::vector<uint8_t> before = frame;
    DrawSubtitle(layout, frame.data(), 4, 2, stride);
    const uint8_t* row1 = frame.data() + stride;
    const std::vector<uint8_t> col1(row1 + 4, row1 + 8);
    const std::vector<uint8_t> col2(row1 + 8, row1 + 12);
    const std::vector<uint8_t> col3(row1 + 12, row1 + 16);
    EXPECT_EQ(col1, (std::vector<uint8_t>{10, 100, 200, 77}));   // coverage 0
    EXPECT_EQ(col2, (std::vector<uint8_t>{132, 177, 227, 77}));  // (128 x 255 + c x 128) / 256, alpha kept
    EXPECT_EQ(col3, (std::vector<uint8_t>{255, 255, 255, 255})); // full coverage sets all four bytes
    for (size_t i = 0; i < frame.size(); ++i) {
        const bool drawn = i >= static_cast<size_t>(stride) + 8 && i < static_cast<size_t>(stride) + 16;
        if (!drawn) {
            EXPECT_EQ(frame[i], before[i]) << i;
        }
    }

    // Glyphs hanging over any edge are clipped: only the pixels inside the
    // frame under coverage above 0 change, never the row padding.
    struct Clip {
        int x, y;
        int changed;
    };
    for (const Clip& c : std::vector<Clip>{{-2, 0, 1}, {2, 0, 1}, {3, 1, 0}, {0, -1, 0}, {1, 2, 0}, {-100, -100, 0}, {5, 0, 0}}) {
        glyph.x = c.x;
        glyph.y = c.y;
        std::vector<uint8_t> clipped = before;
        DrawSubtitle(layout, clipped.data(), 4, 2, stride);
        int changed = 0;
        for (size_t i = 0; i < clipped.size(); i += 4) {
            const bool padding = i % static_cast<size_t>(stride) >= 16;
            if (padding) {
                EXPECT_TRUE(std::equal(clipped.begin() + static_cast<ptrdiff_t>(i), clipped.begin() + static_cast<ptrdiff_t>(i) + 4,
                                       before.begin() + static_cast<ptrdiff_t>(i)))
                    << c.x << "," << c.y;
            } else if (!std::equal(clipped.begin() + static_cast<ptrdiff_t>(i), clipped.begin() + static_cast<ptrdiff_t>(i) + 4,
                                   before.begin() + static_cast<ptrdiff_t>(i))) {
                ++changed;
            }
        }
        EXPECT_EQ(changed, c.changed) << c.x << "," << c.y;
    }
    // A too-small stride draws nothing.
    std::vector<uint8_t> untouched = before;
    DrawSubtitle(layout, untouched.data(), 4, 2, 8);
    EXPECT_EQ(untouched, before);
}

}  // namespace
}  // namespace vidmill
