/*
 * Decides separately for the picture and the sound of a source whether the stream can go into the
 * output unencoded, and rewrites a conversion profile to match. PlanStreamCopy runs a chain of
 * checks per stream; a failing check returns its reason at once, and an empty reason means copy.
 * ProfileForCopy then takes that plan and sets the codec of a copied stream to "copy", while
 * CopyPlanText turns the same plan into log lines. No state is kept between calls, and an unknown
 * codec or bit rate counts against copying.
 */
#include "catalogue/StreamCopy.h"

#include "catalogue/Parameters.h"
#include "catalogue/QualityModel.h"
#include "i18n/NumberText.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace vidmill {
namespace {

// Encoders and decoders by the codec they write or read; only these codecs are
// copied.
struct CodecNames {
    // The common name that both sides are reduced to before they are compared, and the one that
    // messages show.
    std::string_view codec;
    // Unused slots hold empty strings, which CodecOf passes over.
    std::array<std::string_view, 3> names;
};

// A profile names an encoder and a source names a decoder, so both kinds share a row: "libx264"
// from the profile and "h264" from the source both give "h264" and count as the same codec. An
// encoder missing here makes VideoRule refuse the copy.
constexpr std::array<CodecNames, 6> kVideoCodecs{{
    {"h264", {"libx264", "h264", ""}},
    {"hevc", {"libx265", "hevc", ""}},
    {"av1", {"libsvtav1", "libaom-av1", "libdav1d"}},
    {"vp9", {"libvpx-vp9", "vp9", ""}},
    {"mpeg4", {"mpeg4", "libxvid", ""}},
    {"mpeg2video", {"mpeg2video", "", ""}},
}};

// No name stands in two rows, so the order of the rows does not affect what CodecOf finds; a new
// row has to keep that.
constexpr std::array<CodecNames, 7> kAudioCodecs{{
    {"aac", {"aac", "libfdk_aac", ""}},
    {"mp3", {"libmp3lame", "mp3", "mp3float"}},
    {"mp2", {"mp2", "mp2fixed", "mp2float"}},
    {"opus", {"libopus", "opus", ""}},
    {"vorbis", {"libvorbis", "vorbis", ""}},
    {"ac3", {"ac3", "ac3_fixed", ""}},
    {"flac", {"flac", "", ""}},
}};

// Accepts the codec's own name as well as the listed ones. The result views text of the constant
// tables, so it stays valid after the call; it is empty for a name in no row.
template <size_t N>
std::string_view CodecOf(const std::array<CodecNames, N>& table, std::string_view name) {
    for (const CodecNames& entry : table) {
        if (entry.codec == name) {
            return entry.codec;
        }
        for (std::string_view known : entry.names) {
            // Without the test for empty slots, an empty name would match the first row with a
            // free slot and pass as that codec.
            if (!known.empty() && known == name) {
                return entry.codec;
            }
        }
    }
    return {};
}

// The value of the first parameter with the key; empty when none has it.
std::string_view Value(const ConvertSetting& profile, std::string_view key) {
    // A missing key and a key with an empty value look the same to the caller. The view points
    // into the profile, so it holds until that parameter is changed.
    for (const SubParameters& param : profile.parameters) {
        if (param.key == key) {
            return param.value;
        }
    }
    return {};
}

bool IsMovFamily(const ConvertSetting& profile) {
    // The file extension stands in when the profile names no format; a format that is set decides
    // alone, whatever the extension.
    const std::string_view format = profile.format.empty() ? profile.extname : profile.format;
    for (std::string_view name : {"mp4", "mov", "ipod", "psp", "3gp", "3g2", "m4v"}) {
        if (format == name) {
            return true;
        }
    }
    return false;
}

// "24 Mbit/s", "2.5 Mbit/s", "160 kbit/s".
std::string RateText(double bitsPerSecond) {
    char text[48];
    if (bitsPerSecond >= 10e6) {
        // Whole megabits are enough from 10 Mbit/s up; below that one decimal is kept, as 1.6 and
        // 2.4 Mbit/s would both print as 2.
        std::snprintf(text, sizeof text, "%.0f Mbit/s", bitsPerSecond / 1e6);
    } else if (bitsPerSecond >= 1e6) {
        std::snprintf(text, sizeof text, "%.1f Mbit/s", bitsPerSecond / 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.0f kbit/s", bitsPerSecond / 1e3);
    }
    return text;
}

std::string Decimal(double value) {
    char text[32];
    // Three significant digits without trailing zeros: an H.264 level of 41 / 10 prints as "4.1",
    // a rate of 59.94 as "59.9".
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// A rate limit of the profile ("10000k", "8M", "64000") in bits per second.
double RateValue(std::string_view text) {
    size_t used = 0;
    double value = ParseDouble(text, &used);
    // The character where the number ended is the unit: for "8M" the value 8 is multiplied by 1e6.
    // Any other character leaves the number as plain bits per second.
    if (used < text.size()) {
        const char unit = text[used];
        value *= unit == 'k' || unit == 'K' ? 1e3 : unit == 'm' || unit == 'M' ? 1e6 : 1.0;
    }
    return value;
}

// The codec profiles each profile name admits, ordered so that a lower rank is
// contained in every higher one; -1 when unknown.
int ProfileRank(std::string_view codec, int number) {
    if (codec == "h264") {
        // These ranks must equal the positions of the names in kH264 below, since VideoRule
        // compares the one with the other.
        switch (number) {
        case 66:   // baseline
        case 578:  // constrained baseline
            return 0;
        case 77:
            return 1;
        case 100:
            return 2;
        case 110:
            return 3;
        case 122:
            return 4;
        case 244:
            return 5;
        default:
            return -1;
        }
    }
    if (codec == "hevc") {
        // Numbers 1 and 3 share rank 0, so a source with either fits a profile that asks for
        // "main".
        return number == 1 || number == 3 ? 0 : number == 2 ? 1 : number == 4 ? 2 : -1;
    }
    return -1;
}

// The rank is the name's position in the list, so reordering a list changes what is admitted.
// "high" gives 2: an H.264 source numbered 77 (rank 1) fits it, one numbered 110 (rank 3) does
// not.
int ProfileRank(std::string_view codec, std::string_view name) {
    constexpr std::array<std::string_view, 6> kH264{"baseline", "main", "high", "high10", "high422", "high444"};
    constexpr std::array<std::string_view, 3> kHevc{"main", "main10", "rext"};
    const auto rank = [name](const auto& names) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    return codec == "h264" ? rank(kH264) : codec == "hevc" ? rank(kHevc) : -1;
}

// Level numbers per unit of level ("4.1" is 41 for H.264, 123 for HEVC).
double LevelScale(std::string_view codec) { return codec == "hevc" ? 30.0 : 10.0; }

// The video bit rate the profile would give this source: its "vb" (kbit/s), or the
// size model's figure for its quality level at the source's picture and frame rate.
std::optional<double> ProfileVideoRate(const ConvertSetting& profile, const CopySource& source) {
    // The first "vb" parameter with a value decides. Its key tells how to read it: under the key
    // "vb" a value of 2500 becomes 2,500,000 bits per second, under any other key the value is a
    // quality level for the encoder's model. No such parameter, or no model, gives nothing.
    for (const SubParameters& param : profile.parameters) {
        if (param.group != "video" || param.name != "vb" || param.value.empty()) {
            continue;
        }
        if (param.key == "vb") {
            return ParseIntPrefix(param.value) * 1000.0;
        }
        return ConstantQualityBitRate(Value(profile, "vcodec"), param.key, ParseDouble(param.value),
                                      source.shownWidth, source.shownHeight, source.frameRate);
    }
    return std::nullopt;
}

// The first rule on the codecs: the profile names one that is copied, and the source's
// is the same. Empty when they hold; *codec then names it.
template <size_t N>
std::string CodecRule(const std::array<CodecNames, N>& table, std::string_view encoder,
                      const std::string& sourceCodec, const char* kind, std::string_view* codec) {
    if (encoder.empty()) {
        return std::string("the profile names no ") + kind + " codec";
    }
    *codec = CodecOf(table, encoder);
    if (codec->empty()) {
        return "the profile's codec " + std::string(encoder) + " is always encoded";
    }
    // *codec is not empty here, so a source codec that is in no row also ends up as different.
    if (CodecOf(table, sourceCodec) != *codec) {
        return "codec " + sourceCodec + " differs from the profile's " + std::string(*codec);
    }
    return {};
}

// Returns the first reason against copying, so the order of the checks decides which one the log
// shows when several apply. The codec comes first because the profile and level checks further
// down need its name.
std::string VideoRule(const ConvertSetting& profile, const CopySource& source) {
    if (!Value(profile, "target").empty()) {
        return "the profile is a disc standard";
    }
    std::string_view codec;
    if (std::string rule = CodecRule(kVideoCodecs, Value(profile, "vcodec"), source.videoCodec, "video", &codec);
        !rule.empty()) {
        return rule;
    }
    // A piece cut by size ends where its size is reached, between key frames.
    if (ParseIntPrefix(Value(profile, "fs")) > 0) {
        return "the pieces are cut by size";
    }
    int width = 0;
    int height = 0;
    // The size is compared with the picture as displayed. A profile without a readable size places
    // no demand on it.
    if (ParseSize(Value(profile, "s"), width, height) &&
        !(width == source.shownWidth && height == source.shownHeight)) {
        return "frame size differs (" + std::to_string(source.shownWidth) + "x" + std::to_string(source.shownHeight) +
               ", the profile's is " + std::to_string(width) + "x" + std::to_string(height) + ")";
    }
    // Matters just for a profile that yields a width: equal displayed sizes do not make the stored
    // pixels square.
    if (width > 0 && !source.squarePixels) {
        return "the pixels are not square";
    }
    if (source.subtitlesBurnt) {
        return "subtitles are drawn onto the picture";
    }
    if (source.turned && !IsMovFamily(profile)) {
        return "the picture is turned and the container cannot say so";
    }
    const std::string_view pixelFormat = Value(profile, "pix_fmt");
    // Depth is read from the format's name: "yuv420p" counts as eight bits, "yuv420p10le" does
    // not. Without a pixel format in the profile the HDR check does not apply.
    const bool eightBit = !pixelFormat.empty() && pixelFormat.find("10") == std::string_view::npos &&
                          pixelFormat.find("12") == std::string_view::npos;
    if (source.hdr && eightBit) {
        return "the HDR picture is tone mapped";
    }
    // A setting of 1 blocks the copy for any source, -1 just for an interlaced one, and 0 for
    // none.
    if (source.deinterlace > 0 || (source.deinterlace < 0 && source.interlaced)) {
        return "the picture is deinterlaced";
    }
    if (!pixelFormat.empty() && pixelFormat != source.pixelFormat) {
        return "pixel format " + (source.pixelFormat.empty() ? "unknown" : source.pixelFormat) +
               ", the profile's is " + std::string(pixelFormat);
    }
    if (const std::string_view wanted = Value(profile, "profile"); !wanted.empty()) {
        const int limit = ProfileRank(codec, wanted);
        const int rank = ProfileRank(codec, source.profile);
        // An unknown rank on either side blocks the copy. Codecs without ranks, such as "vp9", are
        // therefore encoded whenever the profile names a codec profile.
        if (limit < 0 || rank < 0 || rank > limit) {
            return "codec profile " + (rank < 0 ? std::string("unknown") : std::to_string(source.profile)) +
                   " is not within the profile's " + std::string(wanted);
        }
    }
    if (const std::string_view wanted = Value(profile, "level"); !wanted.empty()) {
        const double scale = LevelScale(codec);
        if (source.level <= 0) {
            return "level unknown";
        }
        // Rounding is needed because a decimal such as 4.1 has no exact binary form and its
        // product may fall just below the whole level number. With "4.1" for H.264 the limit is
        // 41, so a source at 42 is refused as level 4.2.
        if (source.level > std::lround(ParseDouble(wanted) * scale)) {
            return "level " + Decimal(source.level / scale) + " above the profile's " + std::string(wanted);
        }
    }
    if (const std::string_view wanted = Value(profile, "r"); !wanted.empty()) {
        const double rate = ParseDouble(wanted);
        // A tolerance of one thousandth lets 30000/1001 pass for 30: they differ by about 0.02997,
        // and 0.03 is allowed. An unknown rate of 0 fails.
        if (std::abs(source.frameRate - rate) > rate * 0.001) {
            return "frame rate " + (source.frameRate > 0.0 ? Decimal(source.frameRate) : std::string("unknown")) +
                   " differs from the profile's " + std::string(wanted);
        }
    }
    // Has to come before the comparisons below, since a rate of 0 would pass as under every limit.
    if (source.videoBitRate <= 0) {
        return "the source's bit rate is unknown";
    }
    const std::string_view limit = Value(profile, "maxrate");
    // The hard limit is applied without the margin that the estimated rate gets below.
    if (!limit.empty() && source.videoBitRate > RateValue(limit)) {
        return "bit rate " + RateText(source.videoBitRate) + " above the profile's limit of " +
               RateText(RateValue(limit));
    }
    const std::optional<double> rate = ProfileVideoRate(profile, source);
    if (!rate) {
        return "the profile's bit rate is unknown";
    }
    // With a profile rate of 4,000,000 a source of up to about 4,600,000 bits per second is
    // copied.
    if (source.videoBitRate > *rate * kCopyRateMargin) {
        return "bit rate " + RateText(source.videoBitRate) + " above the profile's " + RateText(*rate);
    }
    return {};
}

// Works like VideoRule, with the first failing check as the reason. Channels and sample rate are
// upper limits here, not exact demands.
std::string AudioRule(const ConvertSetting& profile, const CopySource& source) {
    std::string_view codec;
    if (std::string rule = CodecRule(kAudioCodecs, Value(profile, "acodec"), source.audioCodec, "audio", &codec);
        !rule.empty()) {
        return rule;
    }
    if (const std::string_view volume = Value(profile, "vol"); !volume.empty() && ParseIntPrefix(volume) != 0) {
        return "the volume is changed";
    }
    if (const std::string_view channels = Value(profile, "ac"); !channels.empty()) {
        // A stereo source fits a profile with 6 channels and keeps its two; an unknown count of 0
        // is refused.
        if (source.channels <= 0 || source.channels > ParseIntPrefix(channels)) {
            return std::to_string(source.channels) + " channels, the profile's are " + std::string(channels);
        }
    }
    if (const std::string_view rate = Value(profile, "ar"); !rate.empty()) {
        if (source.sampleRate <= 0 || source.sampleRate > ParseIntPrefix(rate)) {
            return "sample rate " + std::to_string(source.sampleRate) + " Hz above the profile's " + std::string(rate) +
                   " Hz";
        }
    }
    // Applies even when the profile sets no "ab", so sound of unknown rate is encoded.
    if (source.audioBitRate <= 0) {
        return "the source's bit rate is unknown";
    }
    if (const std::string_view rate = Value(profile, "ab"); !rate.empty()) {
        const double wanted = ParseIntPrefix(rate) * 1000.0;
        // For "ab" 160 the bound is about 184,000, so a source of 192,000 bits per second is
        // encoded.
        if (source.audioBitRate > wanted * kCopyRateMargin) {
            return "bit rate " + RateText(source.audioBitRate) + " above the profile's " + RateText(wanted);
        }
    }
    return {};
}

// Empties the values of the parameters of a group that only its encoder reads.
void KeepOnly(ConvertSetting& profile, std::string_view group, std::string_view codecKey,
              std::initializer_list<std::string_view> kept) {
    for (SubParameters& param : profile.parameters) {
        // Parameters of other groups, and those without a key, keep their values.
        if (param.group != group || param.key.empty()) {
            continue;
        }
        // Handled before the kept list is searched, as the codec is not in that list and would be
        // emptied.
        if (param.key == codecKey) {
            param.value = "copy";
            continue;
        }
        bool keep = false;
        for (std::string_view key : kept) {
            keep = keep || param.key == key;
        }
        if (!keep) {
            // The parameter stays in the list with an empty value, which Value reports like a
            // missing one.
            param.value.clear();
        }
    }
}

}  // namespace

// A nonzero "vn" or "an" in the profile drops the stream from the output. A dropped or absent
// stream has no reason text either, so hasVideo and hasAudio must be read before an empty reason
// is taken as a copy.
CopyPlan PlanStreamCopy(const ConvertSetting& profile, const CopySource& source) {
    CopyPlan plan;
    plan.hasVideo = source.hasVideo && ParseIntPrefix(Value(profile, "vn")) == 0;
    plan.hasAudio = source.hasAudio && ParseIntPrefix(Value(profile, "an")) == 0;
    if (plan.hasVideo) {
        plan.videoReason = VideoRule(profile, source);
        plan.video = plan.videoReason.empty();
    }
    if (plan.hasAudio) {
        plan.audioReason = AudioRule(profile, source);
        plan.audio = plan.audioReason.empty();
    }
    return plan;
}

// Works on its own copy, so the caller's profile stays as it was. A stream that the plan does not
// copy keeps its encoder parameters.
ConvertSetting ProfileForCopy(const ConvertSetting& profile, const CopyPlan& plan, const CopySource& source) {
    ConvertSetting copy = profile;
    if (plan.video) {
        KeepOnly(copy, "video", "vcodec", {"vtag", "movflags", "strict"});
        // Players of MP4 and MOV files look for HEVC under this tag.
        if (CodecOf(kVideoCodecs, source.videoCodec) == "hevc" && IsMovFamily(profile) && Value(copy, "vtag").empty()) {
            // The lookup above runs after KeepOnly, which keeps "vtag", so a tag set in the
            // profile wins over this one.
            SubParameters tag;
            tag.name = "vtag";
            tag.group = "video";
            tag.key = "vtag";
            tag.value = "hvc1";
            copy.parameters.push_back(std::move(tag));
        }
    }
    if (plan.audio) {
        // Nothing besides the codec is kept: bit rate, channels and sample rate in this group
        // would ask for a change that a copied stream cannot get.
        KeepOnly(copy, "audio", "acodec", {});
    }
    return copy;
}

// A stream that the output lacks gets no line, so the text is empty when there is neither picture
// nor sound.
std::string CopyPlanText(const CopyPlan& plan) {
    std::string text;
    if (plan.hasVideo) {
        text += plan.video ? "Video stream: copied\n" : "Video stream: encoded, " + plan.videoReason + "\n";
    }
    if (plan.hasAudio) {
        text += plan.audio ? "Audio stream: copied\n" : "Audio stream: encoded, " + plan.audioReason + "\n";
    }
    return text;
}

}  // namespace vidmill
