#pragma once

#include <cstdint>

namespace vidmill {

// One character rendered to 8-bit coverage, as a glyph source hands it over. The
// buffer stays valid until the next call to the source.
struct GlyphBitmap {
    int width = 0;
    int rows = 0;
    int pitch = 0;  // bytes from one row to the next
    int left = 0;   // left bearing: pen position to the bitmap's left edge
    int top = 0;    // baseline to the bitmap's top row
    int advance = 0;  // the font's horizontal advance in whole pixels
    const uint8_t* buffer = nullptr;
};

// Renders characters of one font at one pixel size.
class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // The font's ascender at the current size, in whole pixels.
    virtual int Ascender() const = 0;
    // Changes the pixel height; false keeps the previous size.
    virtual bool SetPixelSize(int pixelHeight) = 0;
    // Renders one character; false when it cannot be loaded or rendered. A
    // character that draws nothing (a space) gives an empty bitmap and its
    // advance.
    virtual bool Render(char32_t ch, GlyphBitmap& bitmap) = 0;
};

}  // namespace vidmill
