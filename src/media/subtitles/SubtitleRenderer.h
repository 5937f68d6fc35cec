#pragma once

#include "media/subtitles/CSubtitleParse.h"
#include "media/subtitles/GlyphSource.h"
#include "media/subtitles/SubtitleFontLookup.h"
#include "media/subtitles/SubtitleLayout.h"
#include "media/subtitles/UserLocale.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vidmill {

// What a renderer takes from the system; tests replace either part.
struct SubtitleSystem {
    std::function<UserLocale()> userLocale = UserLocaleFromEnvironment;
    std::function<std::optional<FontFile>()> findFont = FindSubtitleFont;
};

// Burns the subtitles of one encoding job into its frames. Created empty, loaded
// once before the job starts, then called for every frame; used only from the
// job's thread.
class SubtitleRenderer {
public:
    static constexpr int kDefaultBottomMargin = 10;
    static constexpr int kDefaultFontSize = 16;

    explicit SubtitleRenderer(SubtitleSystem system = {});
    ~SubtitleRenderer();
    SubtitleRenderer(const SubtitleRenderer&) = delete;
    SubtitleRenderer& operator=(const SubtitleRenderer&) = delete;

    // Loads a track (see LoadSubtitles) and, when that succeeds, opens the font.
    int Load(int mode, const std::filesystem::path& sourcePath, const std::filesystem::path& srtPath);

    // Draws the text due at timeMs onto a B, G, R, A frame whose rows lie lineStride
    // bytes apart (at least width x 4). Frames with no due text stay untouched.
    void Render(uint8_t* frame, int width, int height, ptrdiff_t lineStride, int64_t timeMs);

    // Distance of the text block's bottom from the frame's bottom; only values above 1 are taken.
    void SetBottomMargin(int pixels);
    // Pixel height of the font; only positive values are taken.
    void SetFontSize(int pixels);
    int BottomMargin() const { return bottomMargin_; }
    int FontSize() const { return fontSize_; }

    // The loaded track's number, or the failed load's negative code (0 before loading).
    int Track() const { return track_; }
    bool HasFont() const { return glyphs_ != nullptr; }
    const CSubtitleParse& Parser() const { return parser_; }
    // The glyphs of the text last laid out.
    const SubtitleLayout& Layout() const { return layout_; }

private:
    void OpenFont();

    SubtitleSystem system_;
    CSubtitleParse parser_;
    int track_ = 0;
    int bottomMargin_ = kDefaultBottomMargin;
    int fontSize_ = kDefaultFontSize;
    std::unique_ptr<GlyphSource> glyphs_;  // null while no font is open

    // The layout is kept until the due text (or what it was laid out for) changes.
    struct LayoutKey {
        std::string text;
        int width = 0;
        int height = 0;
        int fontSize = 0;
        int bottomMargin = 0;
        bool operator==(const LayoutKey&) const = default;
    };
    std::optional<LayoutKey> laidOut_;
    SubtitleLayout layout_;
};

// Loads the renderer's subtitles: mode 1 (kSubtitleModeFile) reads srtPath, mode 3
// (kSubtitleModeSearch) looks beside sourcePath for the SRT file that belongs to
// it. A positive result is the track number (the font is then opened; without a
// font nothing is drawn, the result stays the same); a negative one is a code
// from SubtitleCodes.h and leaves the renderer inert.
int LoadSubtitles(int mode, SubtitleRenderer& renderer, const std::filesystem::path& sourcePath,
                  const std::filesystem::path& srtPath);

// Draws the text due at timeMs onto frame: frameWidth x frameHeight pixels of bytes
// B, G, R, A, rows lineStride bytes apart (0: frameWidth x 4), top row first.
void RenderSubtitle(SubtitleRenderer& renderer, int frameHeight, uint8_t* frame, int frameWidth, int64_t timeMs,
                    ptrdiff_t lineStride = 0);

}  // namespace vidmill
