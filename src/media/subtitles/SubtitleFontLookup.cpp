#include "media/subtitles/SubtitleFontLookup.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace vidmill {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

const FcChar8* FcText(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

}  // namespace

std::optional<FontFile> FindSubtitleFont() {
    if (FcInit() == FcFalse) {
        return std::nullopt;
    }
    const Pattern pattern(FcPatternCreate());
    if (!pattern) {
        return std::nullopt;
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, FcText("SimHei"));
    FcPatternAddString(pattern.get(), FC_LANG, FcText("zh-cn"));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern) == FcFalse) {
        return std::nullopt;
    }
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch) {
        return std::nullopt;
    }
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return std::nullopt;
    }
    FontFile font;
    font.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) {
        font.faceIndex = index;
    }
    return font;
}

}  // namespace vidmill
