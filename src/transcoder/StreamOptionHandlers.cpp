/*
 * Checks the text of each stream option and stores the result in the staging object. Most handlers
 * only set fields, which keep their value until a stream is created; the ones for new video and
 * audio streams build a stream in the last output file from whatever has been staged by then. The
 * order of options on the command line therefore matters, also among crops and the frame size,
 * which change the same width and height. Most bad values end the parse through AbortWithMessage.
 */
#include "transcoder/OptionHandlers.h"

#include "i18n/NumberText.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/GenericOptions.h"
#include "transcoder/MediaSetup.h"
#include "transcoder/ParseOptions.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Handlers of the video, audio and subtitle stream options.
namespace vidmill::handlers {
namespace {

// A codec tag: a number (any base prefix), or else the first four characters,
// the first in the lowest byte; missing characters count as 0.
unsigned ParseCodecTag(const std::string& arg) {
    size_t used = 0;
    const int number = ParseIntPrefix(arg, 0, &used);
    // Only an argument that is a number to its last character counts as one: "0x31" gives 49, but
    // "1abc" is read as four characters.
    if (used == arg.size() && !arg.empty()) {
        return static_cast<unsigned>(number);
    }
    unsigned tag = 0;
    for (size_t i = 0; i < 4 && i < arg.size(); ++i) {
        // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended
        // over the bytes above it. "xvid" gives 0x64697678.
        tag |= static_cast<unsigned>(static_cast<unsigned char>(arg[i])) << (8 * i);
    }
    return tag;
}

constexpr const char* kVerticalCropRange =
    "Vertical crop dimensions are outside the range of the original image.\n"
    "Remember to crop first and scale second.\n";
constexpr const char* kHorizontalCropRange =
    "Horizontal crop dimensions are outside the range of the original image.\n"
    "Remember to crop first and scale second.\n";

// One edge of the picture: its names in messages, its crop and pad settings,
// and whether its bands take rows (top, bottom) or columns (left, right).
struct Band {
    const char* name;
    const char* title;
    // Pointers to members let one Crop and one Pad body serve all four edges.
    int JobOptions::*crop;
    int JobOptions::*pad;
    bool rows;
};

// The handlers index this table by BandSide, so its order must match the values of that enum.
constexpr std::array<Band, 4> kBands{{
    {"top", "Top", &JobOptions::crop_top, &JobOptions::pad_top, true},
    {"bottom", "Bottom", &JobOptions::crop_bottom, &JobOptions::pad_bottom, true},
    {"left", "Left", &JobOptions::crop_left, &JobOptions::pad_left, false},
    {"right", "Right", &JobOptions::crop_right, &JobOptions::pad_right, false},
}};

// A crop or pad band size: 0 or more and even, else the parse aborts.
int BandSize(OptionStaging& s, const std::string& arg, const Band& band, const char* kind) {
    const int value = ParseIntPrefix(arg);
    if (value < 0) {
        AbortWithMessage(s, std::string("Incorrect ") + band.name + " " + kind + " size\n");
    }
    if (value % 2 != 0) {
        AbortWithMessage(s, std::string(band.title) + " " + kind + " size must be a multiple of 2\n");
    }
    return value;
}

void ParseMatrix(OptionStaging& s, const std::string& text, std::vector<uint16_t>& dest) {
    // The result is either 64 full coefficients or empty. It is cleared before each abort because
    // CopyMatrix takes any vector of 64 entries for a usable matrix, including one that is only
    // partly read.
    dest.assign(64, 0);
    const char* p = text.c_str();
    for (int i = 0;; ++i) {
        const int value = ParseIntPrefix(p);
        // A quantiser of 0 would divide by zero inside the encoder.
        if (value < 1 || value > 255) {
            dest.clear();
            AbortWithMessage(s, "Syntax error in matrix \"" + text + "\" at coeff " + std::to_string(i) + "\n");
        }
        dest[static_cast<size_t>(i)] = static_cast<uint16_t>(value);
        // Leaving after the 64th value, before the search for a comma, lets the text end there.
        if (i == 63) {
            break;
        }
        p = std::strchr(p, ',');
        if (p == nullptr) {
            dest.clear();
            AbortWithMessage(s, "Syntax error in matrix \"" + text + "\" at coeff " + std::to_string(i) + "\n");
        }
        ++p;
    }
}

void SetCodecName(const std::string& arg, std::string& name, int& stream_copy) {
    // "copy" is a mode and not an encoder name, so it sets the flag and leaves the name alone.
    if (arg == "copy") {
        stream_copy = 1;
    } else {
        name = arg;
    }
}

void RequireOutput(OptionStaging& s) {
    // Checked first because the callers take the last output file, which an empty list doesn't
    // have.
    if (s.output_files.empty()) {
        AbortWithMessage(s, "At least one output file must be specified\n");
    }
}

}  // namespace

// Takes kilobits and passes bits on: "128" becomes "128000". Returns -1 when the option is
// refused, else 0.
int Bitrate(OptionStaging& s, const char* name, const std::string& arg) {
    double kilobits = ParseDouble(arg);
    if (std::isnan(kilobits)) {
        kilobits = 0.0;
    }
    kilobits = std::clamp(kilobits, -1.0e30, 1.0e30);  // within the float range
    float bits = static_cast<float>(kilobits) * 1000.0f;
    // Converting a float outside the int range is undefined, so the value is limited before the
    // cast.
    bits = std::clamp(bits, static_cast<float>(INT_MIN), 2147483520.0f);  // largest float below 2^31
    const int value = static_cast<int>(bits);
    if (SetGenericOption(s, name, std::to_string(value)) < 0) {
        return -1;
    }
    // The first letter of the option's name picks the defaults to look at: 'a' for audio, anything
    // else for video.
    const int slot = name[0] == 'a' ? kAudioDefaults : kVideoDefaults;
    int64_t rate = 0;
    if (s.codec_defaults[slot] && av_opt_get_int(s.codec_defaults[slot].get(), "b", 0, &rate) >= 0 && rate < 1000) {
        PrintDiagnostic("WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s\n");
    }
    return 0;
}

void FrameRate(OptionStaging& s, const std::string& arg) {
    // Besides plain numbers the library takes fractions such as 30000/1001 and names such as ntsc.
    if (av_parse_video_rate(&s.frame_rate, arg.c_str()) < 0) {
        AbortWithMessage(s, "Incorrect value for r: " + arg + "\n");
    }
}

void FrameSize(OptionStaging& s, const std::string& arg) {
    int width = 0;
    int height = 0;
    // A bad or odd size is reported and skipped, so the earlier size stays. Parsing into locals
    // keeps a half-read size out of the options.
    if (av_parse_video_size(&width, &height, arg.c_str()) < 0 || width % 2 != 0 || height % 2 != 0) {
        PrintDiagnostic("Incorrect frame size\n");
        return;
    }
    s.frame_width = width;
    s.frame_height = height;
}

void FrameAspectRatio(OptionStaging& s, const std::string& arg) {
    double ratio = 0.0;
    const size_t colon = arg.find(':');
    if (colon != std::string::npos) {
        size_t used = 0;
        const int x = ParseIntPrefix(arg, 10, &used);
        int y = 0;
        // The first number must reach right up to the colon. "16:9" gives 1.7778; in "16x:9" the
        // number stops before the x, y stays 0 and so does the ratio, which is refused below.
        if (used == colon) {
            y = ParseIntPrefix(std::string_view(arg).substr(colon + 1));
        }
        if (x > 0 && y > 0) {
            ratio = static_cast<double>(x) / y;
        }
    } else {
        ratio = ParseDouble(arg);
    }
    // A ratio of 0 stands for every failed form above. The upper bound keeps the cast to float in
    // range.
    if (ratio == 0.0 || !std::isfinite(ratio) || std::fabs(ratio) > 1.0e30) {
        AbortWithMessage(s, "Incorrect aspect ratio specification.\n");
    }
    s.frame_aspect_ratio = static_cast<float>(ratio);
    // Makes SampleAspect treat the ratio as that of the whole frame, pad bands included.
    s.aspect_given = 1;
}

void PixelFormat(OptionStaging& s, const std::string& arg) {
    if (arg == "list") {
        AbortStaging(s, 0);
        return;
    }
    s.frame_pix_fmt = av_get_pix_fmt(arg.c_str());
    if (s.frame_pix_fmt == AV_PIX_FMT_NONE) {
        AbortWithMessage(s, "Unknown pixel format requested: " + arg + "\n");
    }
}

template <BandSide side>
void Crop(OptionStaging& s, const std::string& arg) {
    const Band& band = kBands[side];
    const int v = BandSize(s, arg, band, "crop");
    // A reference, because each crop also shrinks the frame and the next one is checked against
    // what is left. Of 480 rows a top crop of 240 leaves 240, so a bottom crop of 240 is refused.
    int& frame = band.rows ? s.frame_height : s.frame_width;
    if (v >= frame) {
        AbortWithMessage(s, band.rows ? kVerticalCropRange : kHorizontalCropRange);
    }
    s.*band.crop = v;
    frame -= v;
}

template <BandSide side>
void Pad(OptionStaging& s, const std::string& arg) {
    const Band& band = kBands[side];
    // The frame size is left alone here: NewVideoStream adds the bands when it sets the encoder's
    // size.
    s.*band.pad = BandSize(s, arg, band, "pad");
}

// The template bodies are in this source file, so the versions used elsewhere have to be
// instantiated here.
template void Crop<kTopBand>(OptionStaging&, const std::string&);
template void Crop<kBottomBand>(OptionStaging&, const std::string&);
template void Crop<kLeftBand>(OptionStaging&, const std::string&);
template void Crop<kRightBand>(OptionStaging&, const std::string&);
template void Pad<kTopBand>(OptionStaging&, const std::string&);
template void Pad<kBottomBand>(OptionStaging&, const std::string&);
template void Pad<kLeftBand>(OptionStaging&, const std::string&);
template void Pad<kRightBand>(OptionStaging&, const std::string&);

void PadColor(OptionStaging& s, const std::string& arg) {
    // A colour is 24 bits: 0xRRGGBB.
    const long long rgb = std::strtoll(arg.c_str(), nullptr, 16) & 0xFFFFFF;
    const int r = static_cast<int>(rgb >> 16);
    const int g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    // Fixed-point arithmetic with 10 fraction bits. The luma weights add up to 1024, so white
    // gives 255.
    s.pad_color_y = (306 * r + 601 * g + 117 * b + 512) >> 10;
    // The chroma weights add up to 0, so any grey gives 128. Rounding with 511 instead of 512
    // keeps pure blue at 127 + 128 = 255; one more would reach 256.
    s.pad_color_u = ((512 * b - 339 * g - 173 * r + 511) >> 10) + 128;
    s.pad_color_v = ((512 * r - 429 * g - 83 * b + 511) >> 10) + 128;
}

void VideoDisable(OptionStaging& s, const std::string& arg) { s.video_disable = ParseIntPrefix(arg) != 0 ? 1 : 0; }

void QScale(OptionStaging& s, const std::string& arg) {
    const double q = ParseDouble(arg);
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(q > 0.0 && q <= 255.0)) {
        AbortWithMessage(s, "qscale must be > 0.0 and <= 255\n");
    }
    s.video_qscale = static_cast<float>(q);
}

void VideoCodec(OptionStaging& s, const std::string& arg) { SetCodecName(arg, s.video_codec_name, s.video_stream_copy); }

void MeThreshold(OptionStaging& s, const std::string& arg) {
    s.me_threshold =
        static_cast<int64_t>(ParseNumberInRange(s, "me_threshold", arg, NumberKind::kInt64, INT_MIN, INT_MAX));
}

void Pass(OptionStaging& s, const std::string& arg) {
    const int pass = ParseIntPrefix(arg);
    if (pass != 1 && pass != 2) {
        AbortWithMessage(s, "pass number can be only 1 or 2\n");
    }
    s.pass = pass;
}

void VStats(OptionStaging& s, const std::string&) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> name{};
    // A run started at 09:05:07 local time writes to vstats_090507.log.
    std::snprintf(name.data(), name.size(), "vstats_%02d%02d%02d.log", local.tm_hour, local.tm_min, local.tm_sec);
    s.vstats_filename = name.data();
}

void VStatsFile(OptionStaging& s, const std::string& arg) { s.vstats_filename = arg; }

void IntraMatrix(OptionStaging& s, const std::string& arg) { ParseMatrix(s, arg, s.intra_matrix); }

void InterMatrix(OptionStaging& s, const std::string& arg) { ParseMatrix(s, arg, s.inter_matrix); }

void TopFieldFirst(OptionStaging& s, const std::string& arg) { s.top_field_first = ParseIntPrefix(arg); }

void VideoTag(OptionStaging& s, const std::string& arg) { s.video_codec_tag = ParseCodecTag(arg); }

void NewVideo(OptionStaging& s, const std::string&) {
    RequireOutput(s);
    NewVideoStream(s, s.output_files.back());
}

void AudioRate(OptionStaging& s, const std::string& arg) {
    s.audio_sample_rate = static_cast<int64_t>(ParseNumberInRange(s, "ar", arg, NumberKind::kInt64, 0, INT_MAX));
}

void AudioChannels(OptionStaging& s, const std::string& arg) {
    s.audio_channels = static_cast<int64_t>(ParseNumberInRange(s, "ac", arg, NumberKind::kInt64, 0, INT_MAX));
    // A plain channel count drops the earlier speaker mask, so SetChannelLayout uses the default
    // layout for that count.
    s.audio_channel_mask = 0;
}

void AudioCodec(OptionStaging& s, const std::string& arg) { SetCodecName(arg, s.audio_codec_name, s.audio_stream_copy); }

void AudioTag(OptionStaging& s, const std::string& arg) { s.audio_codec_tag = ParseCodecTag(arg); }

void AudioVolume(OptionStaging& s, const std::string& arg) {
    // Computed in long long, as doubling a large int could overflow before the clamp. An argument
    // of 100 gives 456.
    const long long volume = 256LL + 2LL * ParseIntPrefix(arg);
    s.audio_volume = static_cast<int>(std::clamp<long long>(volume, INT_MIN, INT_MAX));
}

void NewAudio(OptionStaging& s, const std::string&) {
    RequireOutput(s);
    NewAudioStream(s, s.output_files.back());
}

void SampleFormat(OptionStaging& s, const std::string& arg) {
    if (arg == "list") {
        for (const char* name : {"none", "u8", "s16", "s32", "flt", "dbl"}) {
            std::printf("%s\n", name);
        }
        AbortStaging(s, 0);
        return;
    }
    // An unknown name gives NONE, for which ChooseSampleFormat falls back to the encoder's first
    // listed format.
    s.audio_sample_fmt = av_get_sample_fmt(arg.c_str());
}

void SubtitleTag(OptionStaging& s, const std::string& arg) { s.subtitle_codec_tag = ParseCodecTag(arg); }

}  // namespace vidmill::handlers
