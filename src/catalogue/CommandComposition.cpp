#include "catalogue/CommandComposition.h"

#include "i18n/AsciiCase.h"
#include "i18n/NumberText.h"

#include <cstdint>
#include <cstdio>

namespace vidmill {

std::string ComposeOptions(const ConvertSetting& profile) {
    std::string text;
    for (const SubParameters& param : profile.parameters) {
        if (!param.key.empty() && !param.value.empty()) {
            // The value goes in unchanged: a value holding spaces gives several arguments.
            text += '-';
            text += param.key;
            text += ' ';
            text += param.value;
            text += ' ';
        }
    }
    if (!profile.format.empty() && !EqualsIgnoreCase(profile.format, profile.extname)) {
        text += "-f ";
        text += profile.format;
    }
    return text;
}

namespace {

// DVD video is a 720x576 or 720x480 frame (or a fraction of one) shown at 4:3
// or 16:9, whatever its pixel count says.
bool IsDvdTarget(std::string_view options) {
    const size_t at = options.find("-target ");
    if (at == std::string_view::npos) {
        return false;
    }
    const std::string_view rest = options.substr(at + 8);
    const std::string_view value = rest.substr(0, rest.find(' '));
    return value == "dvd" || value == "pal-dvd" || value == "ntsc-dvd" || value == "film-dvd";
}

// The disc's display shape for a source shown at width x height: 16:9 from
// about 3:2 on, else 4:3.
bool WideDisc(std::int64_t width, std::int64_t height) { return width * 100 >= height * 155; }

}  // namespace

std::string ApplyLetterbox(std::string options, int keepAspect, int sourceWidth, int sourceHeight) {
    static constexpr std::string_view kKeepSource = "-s 0x0";
    if (options.find(kKeepSource) != std::string::npos) {
        for (size_t pos = options.find(kKeepSource); pos != std::string::npos; pos = options.find(kKeepSource, pos)) {
            options.erase(pos, kKeepSource.size());
        }
        return options;
    }
    const bool dvd = IsDvdTarget(options) && sourceWidth > 0 && sourceHeight > 0;
    const bool wide = dvd && WideDisc(sourceWidth, sourceHeight);
    const std::string discAspect = !dvd ? "" : wide ? " -aspect 16:9 " : " -aspect 4:3 ";
    if (keepAspect <= 0) {
        return options + discAspect;
    }
    const size_t optionStart = options.find("-s ");
    if (optionStart == std::string::npos) {
        return options;
    }
    const size_t valueSpace = options.find(' ', optionStart);
    const size_t valueEnd = options.find(' ', valueSpace + 1);
    if (valueEnd == std::string::npos) {
        return options;
    }
    // The separator is looked for inside the size value only, so that an "x" in a
    // later option (a codec name, say) is never read as part of the size.
    const std::string_view value = std::string_view(options).substr(valueSpace + 1, valueEnd - valueSpace - 1);
    size_t separator = value.find('x');
    if (separator == std::string_view::npos) {
        separator = value.find('X');
    }
    if (separator == std::string_view::npos) {
        return options;
    }
    // A source without a picture (an audio file) cannot be letterboxed.
    if (sourceWidth <= 0 || sourceHeight <= 0) {
        return options;
    }
    const std::int64_t width = ParseIntPrefix(value);
    const std::int64_t height = ParseIntPrefix(value.substr(separator + 1));
    if (width <= 0 || height <= 0) {
        return options;
    }
    std::int64_t srcWidth = sourceWidth;
    std::int64_t srcHeight = sourceHeight;
    if (dvd) {
        // The bands are worked out in the frame's own pixels: the source's shape
        // measured against the disc's shape instead of the frame's pixel count.
        srcWidth = static_cast<std::int64_t>(sourceWidth) * width * (wide ? 9 : 3);
        srcHeight = static_cast<std::int64_t>(sourceHeight) * height * (wide ? 16 : 4);
    }
    // Integer arithmetic, every division truncating: the scaled picture plus two even
    // bands fill width x height exactly.
    const std::int64_t scaledHeight = srcHeight * width / srcWidth;
    char replacement[160];
    if (scaledHeight > height) {
        const std::int64_t scaledWidth = srcWidth * height / srcHeight;
        const std::int64_t pad = 2 * ((width - scaledWidth) / 4);
        std::snprintf(replacement, sizeof replacement, " -s %lldx%lld -padleft %lld -padright %lld ",
                      static_cast<long long>(width - 2 * pad), static_cast<long long>(height),
                      static_cast<long long>(pad), static_cast<long long>(pad));
    } else {
        const std::int64_t pad = 2 * ((height - scaledHeight) / 4);
        std::snprintf(replacement, sizeof replacement, " -s %lldx%lld -padtop %lld -padbottom %lld ",
                      static_cast<long long>(width), static_cast<long long>(height - 2 * pad),
                      static_cast<long long>(pad), static_cast<long long>(pad));
    }
    options.replace(optionStart, valueEnd - optionStart, replacement + discAspect);
    return options;
}

std::string MakeOutputPath(std::string_view folder, std::string_view sourceName, std::string_view extname) {
    const size_t dot = sourceName.rfind('.');
    const std::string_view base = dot == std::string_view::npos || dot == 0 ? sourceName : sourceName.substr(0, dot);
    std::string path(folder);
    // A folder given with its trailing separator does not get a second one.
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += base;
    path += '.';
    path += extname;
    return path;
}

}  // namespace vidmill
