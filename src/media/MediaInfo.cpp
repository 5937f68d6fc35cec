#include "media/MediaInfo.h"

#include <charconv>
#include <cmath>
#include <type_traits>

namespace vidmill {
namespace {

// The shortest text that reads back as the same value, with a point in any locale and
// without an exponent (a duration of 2 s is "2000000", not "2e+06").
template <typename Number>
std::string NumberText(Number value) {
    char text[400];
    std::to_chars_result result{};
    if constexpr (std::is_floating_point_v<Number>) {
        result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    } else {
        result = std::to_chars(text, text + sizeof text, value);
    }
    return std::string(text, result.ptr);
}

}  // namespace

std::vector<MediaInfoField> MediaInfoFields(const MediaInfo& info) {
    return {
        {"duration", NumberText(info.duration), true},
        {"fileSize", NumberText(info.fileSize), true},
        {"formatName", info.formatName, false},
        {"hasVideo", NumberText(info.hasVideo), true},
        {"videoCodec", info.videoCodec, false},
        {"frameRate", NumberText(info.frameRate), true},
        {"width", NumberText(info.width), true},
        {"height", NumberText(info.height), true},
        {"sampleAspect", NumberText(info.sampleAspectNum) + ":" + NumberText(info.sampleAspectDen), false},
        {"pixelFormat", info.pixelFormat, false},
        {"videoBitRate", NumberText(info.videoBitRate), true},
        {"hasAudio", NumberText(info.hasAudio), true},
        {"audioCodec", info.audioCodec, false},
        {"sampleRate", NumberText(info.sampleRate), true},
        {"bitsPerSample", NumberText(info.bitsPerSample), true},
        {"channels", NumberText(info.channels), true},
        {"sampleFormat", info.sampleFormat, false},
        {"audioBitRate", NumberText(info.audioBitRate), true},
        {"hasSubtitle", NumberText(info.hasSubtitle), true},
        {"subtitleCodec", info.subtitleCodec, false},
    };
}

int DisplayWidth(const MediaInfo& info) {
    if (info.sampleAspectNum <= 0 || info.sampleAspectDen <= 0) {
        return info.width;
    }
    return static_cast<int>(std::lround(static_cast<double>(info.width) * info.sampleAspectNum / info.sampleAspectDen));
}

}  // namespace vidmill
