/*
 * Decides from the path text alone, without opening a file, which encoder a job gets.
 */
#include "jobs/EncoderKind.h"

#include "i18n/AsciiCase.h"

namespace vidmill {

EncoderKind ChooseEncoder(std::string_view outputPath) {
    // The folder part goes first, so that a point in it does not count: "/a.b/film" gives kNone,
    // "/a/film.old.DPG" gives kDpg.
    const size_t slash = outputPath.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? outputPath : outputPath.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return EncoderKind::kNone;
    }
    const std::string_view extension = name.substr(dot);
    if (EqualsIgnoreCase(extension, ".rmvb") || EqualsIgnoreCase(extension, ".rm") ||
        EqualsIgnoreCase(extension, ".ra")) {
        return EncoderKind::kRealMedia;
    }
    if (EqualsIgnoreCase(extension, ".dpg")) {
        return EncoderKind::kDpg;
    }
    return EncoderKind::kFFmpeg;
}

}  // namespace vidmill
