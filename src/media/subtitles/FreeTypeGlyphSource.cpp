/*
 * Opens a font face with FreeType and renders single characters to grey coverage bitmaps. Open
 * builds the library, the face and the first pixel size in that order, and gives out a source only
 * when all three succeed. Render then loads a character into the face's single glyph slot and
 * describes that slot's memory to the caller without copying it. SetPixelSize may be called
 * between renders and refreshes the stored ascender.
 */
#include "media/subtitles/FreeTypeGlyphSource.h"

#include <algorithm>
#include <climits>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace vidmill {

namespace {

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

}  // namespace

// Defined here so that the header needs no FreeType types. Members are destroyed in reverse order,
// so the face must stay declared after the library.
struct FreeTypeGlyphSource::Handles {
    // The face goes before the library that made it.
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library;
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face;
};

FreeTypeGlyphSource::FreeTypeGlyphSource(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

// Defaulted here, where Handles is complete; unique_ptr could not delete it from the header.
FreeTypeGlyphSource::~FreeTypeGlyphSource() = default;

std::unique_ptr<FreeTypeGlyphSource> FreeTypeGlyphSource::Open(const FontFile& font, int pixelHeight) {
    auto handles = std::make_unique<Handles>();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return nullptr;
    }
    // Each handle is stored as soon as it exists, so the early returns below release whatever was
    // opened.
    handles->library.reset(library);
    FT_Face face = nullptr;
    if (FT_New_Face(library, font.path.c_str(), font.faceIndex, &face) != 0) {
        return nullptr;
    }
    handles->face.reset(face);
    std::unique_ptr<FreeTypeGlyphSource> source(new FreeTypeGlyphSource(std::move(handles)));
    if (!source->SetPixelSize(pixelHeight)) {
        return nullptr;
    }
    return source;
}

int FreeTypeGlyphSource::Ascender() const { return ascender_; }

bool FreeTypeGlyphSource::SetPixelSize(int pixelHeight) {
    // A width of 0 tells FreeType to use the height for both.
    if (pixelHeight <= 0 || FT_Set_Pixel_Sizes(handles_->face.get(), 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
        return false;
    }
    // The metric is in 64ths of a pixel and the shift drops the fraction: 1180 becomes 18. On
    // failure above, the old ascender stays.
    ascender_ = static_cast<int>(handles_->face->size->metrics.ascender >> 6);
    return true;
}

bool FreeTypeGlyphSource::Render(char32_t ch, GlyphBitmap& bitmap) {
    FT_Face face = handles_->face.get();
    // A character the font lacks gives index 0, so the font's missing-glyph shape is rendered and
    // the call does not fail for it.
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        return false;
    }
    const FT_Bitmap& rendered = slot->bitmap;
    // 26.6 fixed point, rounded to whole pixels.
    const auto advance = static_cast<int>(std::clamp<FT_Pos>((slot->advance.x + 32) / 64, 0, INT_MAX));
    // The pen must still move past a space, so the advance is kept: 600 gives 9 pixels, 608 gives
    // 10, and a negative one gives 0.
    if (rendered.width == 0 || rendered.rows == 0) {
        bitmap = GlyphBitmap{};
        bitmap.advance = advance;
        return true;
    }
    // Callers read one byte per pixel, rows from the top down. The pitch test also refuses
    // bottom-up bitmaps, whose pitch is negative.
    if (rendered.pixel_mode != FT_PIXEL_MODE_GRAY || rendered.buffer == nullptr ||
        rendered.pitch < static_cast<int>(rendered.width)) {
        return false;
    }
    bitmap.advance = advance;
    bitmap.width = static_cast<int>(rendered.width);
    bitmap.rows = static_cast<int>(rendered.rows);
    bitmap.pitch = rendered.pitch;
    bitmap.left = slot->bitmap_left;
    bitmap.top = slot->bitmap_top;
    // This memory belongs to the face's glyph slot, which the next load overwrites.
    bitmap.buffer = rendered.buffer;
    return true;
}

}  // namespace vidmill
