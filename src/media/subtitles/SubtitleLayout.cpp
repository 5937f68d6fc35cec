/*
 * Turns a subtitle text into placed glyph bitmaps and blends them into a frame. Layout moves a pen
 * along each line in coordinates that start at 0, shifts the line sideways once its width is
 * known, and moves the whole block down at the end when the line count is known. Drawing uses only
 * the stored layout, so one layout can serve many frames. Glyphs may lie partly or wholly outside
 * the frame, and clipping is left to the drawing step.
 */
#include "media/subtitles/SubtitleLayout.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vidmill {

namespace {

bool IsPrintable(char32_t ch) { return ch >= 0x20 && !(ch >= 0x7F && ch < 0xA0); }

// Positions are worked out in 64 bits and stored clamped, so absurd font metrics
// or sizes cannot overflow; clamped glyphs simply lie outside every frame.
int ClampToInt(int64_t value) {
    constexpr int64_t kLimit = std::numeric_limits<int>::max() / 4;
    return static_cast<int>(std::clamp<int64_t>(value, -kLimit, kLimit));
}

}  // namespace

void LayOutSubtitle(std::u32string_view text, GlyphSource& source, int fontSize, int bottomMargin, int frameWidth,
                    int frameHeight, SubtitleLayout& layout) {
    layout.glyphs.clear();
    layout.lineCount = 1;
    text = text.substr(0, kMaxLayoutChars);
    const int64_t ascender = source.Ascender();
    int64_t penX = 0;
    int64_t lineTop = 0;
    size_t lineBegin = 0;

    const auto centreLine = [&] {
        // penX is the line's width here: 100 in a 640 pixel frame shifts its glyphs by 270. A line
        // wider than the frame gets a negative shift and is cut at both sides.
        const int64_t shift = (frameWidth - penX) / 2;
        for (size_t i = lineBegin; i < layout.glyphs.size(); ++i) {
            layout.glyphs[i].x = ClampToInt(layout.glyphs[i].x + shift);
        }
        lineBegin = layout.glyphs.size();
    };

    for (const char32_t ch : text) {
        if (!IsPrintable(ch)) {
            // A carriage return already centres the line and moves lineBegin past its glyphs, so
            // the line feed after it shifts nothing a second time.
            centreLine();
            if (ch == U'\n') {
                penX = 0;
                ++layout.lineCount;
                lineTop += fontSize;
            }
            continue;
        }
        GlyphBitmap bitmap;
        if (!source.Render(ch, bitmap)) {
            continue;
        }
        if (bitmap.width <= 0 || bitmap.rows <= 0 || bitmap.buffer == nullptr) {
            penX += std::max(bitmap.advance, 0);  // a space: room, but nothing to draw
            continue;
        }
        // Rows are copied width bytes at a time from starts pitch bytes apart, so a smaller or
        // negative pitch is refused.
        if (bitmap.pitch < bitmap.width) {
            continue;
        }
        SubtitleGlyph& glyph = layout.glyphs.emplace_back();
        glyph.width = std::min(bitmap.width, kGlyphCell);
        glyph.rows = std::min(bitmap.rows, kGlyphCell);
        glyph.x = ClampToInt(penX + bitmap.left);
        int64_t y = lineTop + ascender - bitmap.top;
        // Keeps descenders inside their line: with fontSize 16, ascender 14, top 10 and 14 rows, y
        // would be 4 and the bottom 18, so y becomes 2.
        if (y + bitmap.rows > lineTop + fontSize) {
            y = lineTop + fontSize - bitmap.rows;
        }
        glyph.y = ClampToInt(y);
        for (int row = 0; row < glyph.rows; ++row) {
            std::memcpy(glyph.coverage.data() + static_cast<ptrdiff_t>(row) * kGlyphCell,
                        bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, static_cast<size_t>(glyph.width));
        }
        // The pen follows the drawn width plus a one pixel gap, not the advance: width 10 and left
        // 1 move it by 12.
        penX += int64_t{bitmap.width} + bitmap.left + 1;
    }
    centreLine();

    // Two lines of 16 with a margin of 10 in a 480 pixel frame move down by 438. A block that does
    // not fit stays at the top.
    const int64_t shift = int64_t{frameHeight} - (int64_t{layout.lineCount} * fontSize + bottomMargin);
    if (shift > 0) {
        for (SubtitleGlyph& glyph : layout.glyphs) {
            glyph.y = ClampToInt(glyph.y + shift);
        }
    }
}

void DrawSubtitle(const SubtitleLayout& layout, uint8_t* frame, int frameWidth, int frameHeight,
                  ptrdiff_t lineStride) {
    if (frame == nullptr || frameWidth <= 0 || frameHeight <= 0 || lineStride < ptrdiff_t{frameWidth} * 4) {
        return;
    }
    for (const SubtitleGlyph& glyph : layout.glyphs) {
        const int rowEnd = static_cast<int>(std::min<int64_t>(int64_t{glyph.y} + glyph.rows, frameHeight));
        const int colEnd = static_cast<int>(std::min<int64_t>(int64_t{glyph.x} + glyph.width, frameWidth));
        for (int row = std::max(glyph.y, 0); row < rowEnd; ++row) {
            const uint8_t* coverage = glyph.coverage.data() + static_cast<ptrdiff_t>(row - glyph.y) * kGlyphCell;
            uint8_t* pixel = frame + row * lineStride;
            for (int col = std::max(glyph.x, 0); col < colEnd; ++col) {
                const unsigned v = coverage[col - glyph.x];
                uint8_t* bgra = pixel + static_cast<ptrdiff_t>(col) * 4;
                if (v == 0) {
                    continue;
                }
                // The formula below would give only 254 for full coverage over black (255 * 255 /
                // 256), so full coverage is written directly, alpha byte included.
                if (v == 255) {
                    std::memset(bgra, 255, 4);
                    continue;
                }
                // Coverage 128 over a channel of 100 gives (32640 + 12800) / 256 = 177. The alpha
                // byte keeps its value here.
                for (int c = 0; c < 3; ++c) {
                    bgra[c] = static_cast<uint8_t>(std::min(255u, (v * 255u + bgra[c] * (256u - v)) / 256u));
                }
            }
        }
    }
}

}  // namespace vidmill
