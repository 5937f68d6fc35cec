#pragma once

#include "media/subtitles/GlyphSource.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vidmill {

// Side of the square cell that holds one glyph's coverage; larger glyph bitmaps
// are clipped to it.
inline constexpr int kGlyphCell = 64;

// Longest text laid out, in characters; the rest is ignored.
inline constexpr size_t kMaxLayoutChars = 1600;

// One glyph placed on the frame: top-left corner in frame pixels, the size of its
// coverage bitmap (at most kGlyphCell each way) and the coverage, rows kGlyphCell apart.
struct SubtitleGlyph {
    int x = 0;
    int y = 0;
    int width = 0;
    int rows = 0;
    std::array<uint8_t, kGlyphCell * kGlyphCell> coverage{};
};

struct SubtitleLayout {
    std::vector<SubtitleGlyph> glyphs;
    int lineCount = 0;
};

// Lays out text for a frame: printable characters that render to a non-empty
// bitmap become glyphs, those that render to nothing (a space) move the pen on
// by their advance, those that cannot be rendered take no room; each line is centred, a line feed
// starts a new line fontSize pixels lower (a carriage return does not), and the
// block sits bottomMargin pixels above the frame's bottom edge when it fits.
void LayOutSubtitle(std::u32string_view text, GlyphSource& source, int fontSize, int bottomMargin, int frameWidth,
                    int frameHeight, SubtitleLayout& layout);

// Blends the glyphs as white onto a 32-bit B, G, R, A frame whose rows lie
// lineStride bytes apart, clipped to the frame.
void DrawSubtitle(const SubtitleLayout& layout, uint8_t* frame, int frameWidth, int frameHeight,
                  ptrdiff_t lineStride);

}  // namespace vidmill
