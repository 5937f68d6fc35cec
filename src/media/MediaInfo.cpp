/*
 * Lists a probed file's properties as named text fields and derives two that the probe result does
 * not hold as such: the size the picture is shown at and its kind of HDR. The list takes both from
 * DisplaySize and HdrKind, so it agrees with code that calls them directly. Nothing is kept
 * between calls.
 */
#include "media/MediaInfo.h"

#include "av/SampleAspect.h"

#include <charconv>
#include <cmath>
#include <type_traits>
#include <utility>

namespace vidmill {
namespace {

// The shortest text that reads back as the same value, with a point in any locale and
// without an exponent (a duration of 2 s is "2000000", not "2e+06").
template <typename Number>
std::string NumberText(Number value) {
    // A finite double in fixed form takes fewer than 330 characters, so the result's error code is
    // not looked at.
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

// The last value of an entry is true where the text is a bare number. The sample aspect is two
// numbers joined by a colon, such as "32:27", so it counts as text.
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
        {"rotation", NumberText(info.rotation), true},
        {"mirrored", NumberText(info.mirrored), true},
        {"displayWidth", NumberText(DisplaySize(info).width), true},
        {"displayHeight", NumberText(DisplaySize(info).height), true},
        {"pixelFormat", info.pixelFormat, false},
        {"bitDepth", NumberText(info.bitDepth), true},
        {"colorPrimaries", info.colorPrimaries, false},
        {"colorTransfer", info.colorTransfer, false},
        {"colorMatrix", info.colorMatrix, false},
        {"colorRange", info.colorRange, false},
        {"hdr", HdrKind(info), false},
        {"videoBitRate", NumberText(info.videoBitRate), true},
        {"videoProfile", NumberText(info.videoProfile), true},
        {"videoLevel", NumberText(info.videoLevel), true},
        {"interlaced", NumberText(info.interlaced), true},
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

// Stretches the width by the sample aspect and rounds it to an even number: 720x480 at 32:27 gives
// 853.33, halved and rounded to 427, so 854x480, and 480x854 when rotated by 90. With equal terms
// or an implausible aspect the width stays as stored, even if odd.
PictureSize DisplaySize(const MediaInfo& info) {
    PictureSize size{info.width, info.height};
    if (info.sampleAspectNum != info.sampleAspectDen && av::PlausibleSampleAspect(info.sampleAspectNum, info.sampleAspectDen)) {
        // The cast makes the whole product floating-point, so it neither overflows an int nor
        // loses its fraction in the division.
        const double stretched = static_cast<double>(info.width) * info.sampleAspectNum / info.sampleAspectDen;
        size.width = 2 * static_cast<int>(std::lround(stretched / 2.0));
    }
    // Comes after the stretching, because the sample aspect applies to the width as stored, before
    // the turn.
    if (info.rotation == 90 || info.rotation == 270) {
        std::swap(size.width, size.height);
    }
    return size;
}

// Compares FFmpeg's names of the transfer curves exactly; any other name, or none, gives an empty
// text.
std::string HdrKind(const MediaInfo& info) {
    if (info.colorTransfer == "smpte2084") {
        return "PQ";
    }
    if (info.colorTransfer == "arib-std-b67") {
        return "HLG";
    }
    return "";
}

}  // namespace vidmill
