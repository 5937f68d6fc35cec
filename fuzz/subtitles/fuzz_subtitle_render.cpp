// Lays out untrusted text with the system's subtitle font and draws it onto a
// small frame whose size, stride, font size and margin come from the input too.
#include "media/subtitles/FreeTypeGlyphSource.h"
#include "media/subtitles/SubtitleFontLookup.h"
#include "media/subtitles/SubtitleLayout.h"
#include "i18n/Utf8Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

vidmill::GlyphSource* Font() {
    static const std::unique_ptr<vidmill::FreeTypeGlyphSource> font = [] {
        const std::optional<vidmill::FontFile> file = vidmill::FindSubtitleFont();
        return file ? vidmill::FreeTypeGlyphSource::Open(*file, 16) : nullptr;
    }();
    return font.get();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Font();  // open the font before the first input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vidmill;
    if (size < 6) {
        return 0;
    }
    GlyphSource* font = Font();
    if (font == nullptr) {
        std::abort();  // the fuzzer needs a font to exercise anything
    }
    const int width = data[0] % 97;                  // 0 .. 96
    const int height = data[1] % 65;                 // 0 .. 64
    const int padding = (data[2] % 4) * 4;           // extra bytes per row
    const int fontSize = 1 + data[3] % 80;           // large sizes overflow the glyph cell
    const int margin = static_cast<int8_t>(data[4]);  // negative margins too
    const bool lookUpSize = (data[5] & 1) != 0;
    if (lookUpSize && !font->SetPixelSize(fontSize)) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 6), size - 6);

    SubtitleLayout layout;
    LayOutSubtitle(utf8::Decode(text), *font, fontSize, margin, width, height, layout);
    for (const SubtitleGlyph& glyph : layout.glyphs) {
        if (glyph.width <= 0 || glyph.width > kGlyphCell || glyph.rows <= 0 || glyph.rows > kGlyphCell) {
            std::abort();
        }
    }
    const ptrdiff_t stride = ptrdiff_t{width} * 4 + padding;
    // Exactly the frame's bytes, so ASan catches any write outside it.
    std::vector<uint8_t> frame(static_cast<size_t>(stride * height));
    DrawSubtitle(layout, frame.data(), width, height, stride);
    if (lookUpSize) {
        font->SetPixelSize(16);
    }
    return 0;
}
