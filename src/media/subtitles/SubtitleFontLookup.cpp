/*
 * Asks fontconfig for one scalable font face suited to Chinese text and returns its file path and
 * face index. The wanted properties go into a pattern, the configuration and then the defaults
 * complete it, and the file is read out of the best match. The unique_ptr aliases release the
 * fontconfig objects on each early return.
 */
#include "media/subtitles/SubtitleFontLookup.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace vidmill {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigDeleter>;

const FcChar8* FcText(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

}  // namespace

std::optional<FontFile> FindSubtitleFont() {
    // A configuration of our own (read from the font caches) keeps the lookup free
    // of fontconfig's process-wide state; it is done once per job.
    const Config config(FcInitLoadConfigAndFonts());
    if (!config) {
        return std::nullopt;
    }
    const Pattern pattern(FcPatternCreate());
    if (!pattern) {
        return std::nullopt;
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, FcText("SimHei"));
    FcPatternAddString(pattern.get(), FC_LANG, FcText("zh-cn"));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern) == FcFalse) {
        return std::nullopt;
    }
    // FcFontMatch expects both substitutions to have run on the pattern, the configuration's rules
    // before the defaults.
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(config.get(), pattern.get(), &result));
    if (!match || result != FcResultMatch) {
        return std::nullopt;
    }
    FcChar8* file = nullptr;
    // The string belongs to match, so it is copied into font.path before match is destroyed on
    // return.
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return std::nullopt;
    }
    FontFile font;
    font.path = reinterpret_cast<const char*>(file);
    int index = 0;
    // Without an index in the match, faceIndex keeps its 0.
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) {
        font.faceIndex = index;
    }
    return font;
}

}  // namespace vidmill
