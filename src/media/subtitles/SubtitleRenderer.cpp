/*
 * Ties subtitle parsing, font lookup and layout together for one job. Loading picks a track and
 * opens a font only when the track number is positive. Each rendered frame then asks the parser
 * for the due text and draws it, laying it out again only if the text, frame size, font size or
 * margin changed. A failed load or a missing font turns rendering into a no-op instead of an
 * error.
 */
#include "media/subtitles/SubtitleRenderer.h"

#include "media/subtitles/FreeTypeGlyphSource.h"
#include "media/subtitles/SubtitleCodes.h"
#include "i18n/Utf8Text.h"

namespace vidmill {

SubtitleRenderer::SubtitleRenderer(SubtitleSystem system) : system_(std::move(system)) {}

SubtitleRenderer::~SubtitleRenderer() = default;

int SubtitleRenderer::Load(int mode, const std::filesystem::path& sourcePath, const std::filesystem::path& srtPath) {
    const UserLocale locale = system_.userLocale ? system_.userLocale() : UserLocale{};
    if (mode == kSubtitleModeFile) {
        track_ = parser_.LoadFile(srtPath, locale);
    } else if (mode == kSubtitleModeSearch) {
        track_ = parser_.LoadBySearch(sourcePath, locale);
    } else {
        // The negative code is kept in track_, which is what makes Render return early after a
        // failed load.
        track_ = kSubtitleBadMode;
    }
    if (track_ > 0) {
        OpenFont();
    }
    return track_;
}

void SubtitleRenderer::OpenFont() {
    glyphs_.reset();
    // The layout key does not record the font, so it must be dropped here; otherwise an unchanged
    // text would keep the glyphs of the previous face.
    laidOut_.reset();
    layout_ = SubtitleLayout{};
    const std::optional<FontFile> font = system_.findFont ? system_.findFont() : std::nullopt;
    if (font) {
        glyphs_ = FreeTypeGlyphSource::Open(*font, fontSize_);
    }
}

void SubtitleRenderer::SetBottomMargin(int pixels) {
    if (pixels > 1) {
        bottomMargin_ = pixels;
    }
}

void SubtitleRenderer::SetFontSize(int pixels) {
    if (pixels <= 0) {
        return;
    }
    // The open face follows the new size, so glyphs and line spacing agree.
    if (glyphs_ && !glyphs_->SetPixelSize(pixels)) {
        return;
    }
    fontSize_ = pixels;
}

void SubtitleRenderer::Render(uint8_t* frame, int width, int height, ptrdiff_t lineStride, int64_t timeMs) {
    if (!glyphs_ || track_ <= 0 || frame == nullptr || width <= 0 || height <= 0 ||
        lineStride < ptrdiff_t{width} * 4) {
        return;
    }
    LayoutKey key;
    // Zero means that a text is due; other results leave the frame as it is.
    if (parser_.FindText(track_, timeMs, key.text) != 0) {
        return;
    }
    key.width = width;
    key.height = height;
    key.fontSize = fontSize_;
    key.bottomMargin = bottomMargin_;
    // An empty laidOut_ differs from any key, so the first due text after opening a font is laid
    // out.
    if (laidOut_ != key) {
        LayOutSubtitle(utf8::Decode(key.text), *glyphs_, fontSize_, bottomMargin_, width, height, layout_);
        laidOut_ = std::move(key);
    }
    DrawSubtitle(layout_, frame, width, height, lineStride);
}

int LoadSubtitles(int mode, SubtitleRenderer& renderer, const std::filesystem::path& sourcePath,
                  const std::filesystem::path& srtPath) {
    return renderer.Load(mode, sourcePath, srtPath);
}

void RenderSubtitle(SubtitleRenderer& renderer, int frameHeight, uint8_t* frame, int frameWidth, int64_t timeMs,
                    ptrdiff_t lineStride) {
    // The height comes before the width in this function's parameters but after it in Render. A
    // stride of 0 stands for packed rows: 640 pixels give 2560 bytes.
    renderer.Render(frame, frameWidth, frameHeight, lineStride == 0 ? ptrdiff_t{frameWidth} * 4 : lineStride,
                    timeMs);
}

}  // namespace vidmill
