#pragma once

#include <filesystem>
#include <optional>

namespace vidmill {

// A font file and the face inside it (font collections hold several).
struct FontFile {
    std::filesystem::path path;
    int faceIndex = 0;
};

// Asks fontconfig for "SimHei" with Chinese coverage, so that CJK subtitles
// render; any CJK sans font installed (WenQuanYi, Noto Sans CJK) answers it, and
// without one the best other font is taken. Empty when fontconfig finds nothing.
std::optional<FontFile> FindSubtitleFont();

}  // namespace vidmill
