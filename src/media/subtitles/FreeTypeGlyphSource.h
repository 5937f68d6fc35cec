#pragma once

#include "media/subtitles/GlyphSource.h"
#include "media/subtitles/SubtitleFontLookup.h"

#include <memory>

namespace vidmill {

// Renders characters with FreeType: outlines without hinting and without the
// font's embedded bitmaps, to 8-bit coverage. Each source has a FreeType library
// of its own, so sources on different threads share nothing.
class FreeTypeGlyphSource : public GlyphSource {
public:
    // Opens the face and sets its pixel height (the width follows from it);
    // null when FreeType cannot open it.
    static std::unique_ptr<FreeTypeGlyphSource> Open(const FontFile& font, int pixelHeight);

    ~FreeTypeGlyphSource() override;
    FreeTypeGlyphSource(const FreeTypeGlyphSource&) = delete;
    FreeTypeGlyphSource& operator=(const FreeTypeGlyphSource&) = delete;

    int Ascender() const override;
    bool SetPixelSize(int pixelHeight) override;
    bool Render(char32_t ch, GlyphBitmap& bitmap) override;

private:
    struct Handles;
    explicit FreeTypeGlyphSource(std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> handles_;
    int ascender_ = 0;
};

}  // namespace vidmill
