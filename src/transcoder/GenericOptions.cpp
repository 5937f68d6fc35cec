#include "transcoder/GenericOptions.h"

#include "av/AvLibrary.h"
#include "transcoder/Diagnostics.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vidmill {
namespace {

// Options that the older generation of the libraries defined for video only
// and that this generation shares with audio encoders. Set by their bare name
// they keep their video meaning, so "-b 5000k" after "-ab 448k" does not give
// the audio encoder a video bit rate.
constexpr std::array<std::string_view, 4> kVideoOnlyNames{"b", "maxrate", "minrate", "bufsize"};

bool IsVideoOnly(std::string_view name) {
    return std::find(kVideoOnlyNames.begin(), kVideoOnlyNames.end(), name) != kVideoOnlyNames.end();
}

void AddUnique(std::vector<std::string>& names, const char* name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.emplace_back(name);
    }
}

// Sets a named option on obj when it knows it. Returns the option found (or
// null) and the result of setting it in *result.
const AVOption* TrySet(void* obj, const char* name, const std::string& value, int* result) {
    if (obj == nullptr) {
        return nullptr;
    }
    const AVOption* option = av_opt_find(obj, name, nullptr, 0, 0);
    if (option != nullptr) {
        *result = av_opt_set(obj, name, value.c_str(), 0);
    }
    return option;
}

bool ClassKnows(const AVClass* const* cls, const char* name) {
    return cls != nullptr && *cls != nullptr &&
           av_opt_find(const_cast<const AVClass**>(cls), name, nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr;
}

bool EncoderKnows(const AVCodec* codec, const char* name) {
    return codec != nullptr && ClassKnows(&codec->priv_class, name);
}

// Checks the value on a scratch context of the encoder. 0 when accepted.
int CheckEncoderValue(const AVCodec* codec, const char* name, const std::string& value) {
    av::CodecContextPtr scratch(avcodec_alloc_context3(codec));
    if (!scratch || scratch->priv_data == nullptr) {
        return -1;
    }
    return av_opt_set(scratch->priv_data, name, value.c_str(), 0);
}

const AVCodec* ForcedEncoder(const std::string& codec_name) {
    return codec_name.empty() ? nullptr : avcodec_find_encoder_by_name(codec_name.c_str());
}

// Checks the value on a scratch context of the muxer. 0 when accepted.
int CheckMuxerValue(const AVOutputFormat* format, const char* name, const std::string& value) {
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, format, nullptr, nullptr) < 0 || raw == nullptr) {
        return -1;
    }
    av::FormatContextPtr scratch(raw);
    return scratch->priv_data != nullptr ? av_opt_set(scratch->priv_data, name, value.c_str(), 0) : -1;
}

// How the private classes of a set of encoders or muxers take a value: none
// knows the name, some know it but every one of them refuses the value, or
// one accepts it.
enum class PrivateAnswer { kUnknown, kRefused, kAccepted };

PrivateAnswer Combine(PrivateAnswer so_far, bool knows, bool accepts) {
    if (!knows || so_far == PrivateAnswer::kAccepted) {
        return so_far;
    }
    return accepts ? PrivateAnswer::kAccepted : PrivateAnswer::kRefused;
}

// Encoder-private options: the forced encoders decide when one of them knows
// the name; otherwise any encoder that knows it must take the value, so a bad
// value is refused now and not dropped later by an encoder that ignores it.
// Returns 1 when kept, 0 when no encoder knows the name, -1 on a bad value.
int TryEncoderOption(OptionStaging& staging, const char* name, const std::string& value) {
    PrivateAnswer answer = PrivateAnswer::kUnknown;
    bool forced_known = false;
    for (const std::string* codec_name :
         {&staging.video_codec_name, &staging.audio_codec_name, &staging.subtitle_codec_name}) {
        const AVCodec* codec = ForcedEncoder(*codec_name);
        if (EncoderKnows(codec, name)) {
            if (CheckEncoderValue(codec, name, value) < 0) {
                return -1;
            }
            forced_known = true;
        }
    }
    if (forced_known) {
        answer = PrivateAnswer::kAccepted;
    } else {
        void* iter = nullptr;
        while (answer != PrivateAnswer::kAccepted) {
            const AVCodec* codec = av_codec_iterate(&iter);
            if (codec == nullptr) {
                break;
            }
            const bool knows = av_codec_is_encoder(codec) != 0 && EncoderKnows(codec, name);
            answer = Combine(answer, knows, knows && CheckEncoderValue(codec, name, value) >= 0);
        }
    }
    if (answer == PrivateAnswer::kUnknown) {
        return 0;
    }
    if (answer == PrivateAnswer::kRefused) {
        return -1;
    }
    staging.encoder_options.push_back({name, value});
    return 1;
}

// Muxer-private options: the forced output format first, else any muxer, as
// for encoders.
int TryMuxerOption(OptionStaging& staging, const char* name, const std::string& value) {
    PrivateAnswer answer = PrivateAnswer::kUnknown;
    if (staging.file_oformat != nullptr && ClassKnows(&staging.file_oformat->priv_class, name)) {
        answer = Combine(answer, true, CheckMuxerValue(staging.file_oformat, name, value) >= 0);
    } else {
        void* iter = nullptr;
        while (answer != PrivateAnswer::kAccepted) {
            const AVOutputFormat* format = av_muxer_iterate(&iter);
            if (format == nullptr) {
                break;
            }
            const bool knows = ClassKnows(&format->priv_class, name);
            answer = Combine(answer, knows, knows && CheckMuxerValue(format, name, value) >= 0);
        }
    }
    if (answer == PrivateAnswer::kUnknown) {
        return 0;
    }
    if (answer == PrivateAnswer::kRefused) {
        return -1;
    }
    staging.muxer_options.push_back({name, value});
    return 1;
}

void PrintInvalidValue(const char* name, const std::string& value) {
    PrintDiagnostic("Invalid value '%s' for option '%s'\n", value.c_str(), name);
}

bool ForcedEncoderKnows(const OptionStaging& staging, const char* name) {
    for (const std::string* codec_name :
         {&staging.video_codec_name, &staging.audio_codec_name, &staging.subtitle_codec_name}) {
        if (EncoderKnows(ForcedEncoder(*codec_name), name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

int SetGenericOption(OptionStaging& staging, const char* name, const std::string& value) {
    if (!staging.HasDefaults()) {
        return -1;
    }
    // A chosen encoder's own option shadows a generic one of the same name, as
    // the libraries themselves give it precedence: "-profile high -level 4.1"
    // after "-vcodec libx264" set x264's profile and level by their names.
    if (ForcedEncoderKnows(staging, name)) {
        if (TryEncoderOption(staging, name, value) < 0) {
            PrintInvalidValue(name, value);
            return -1;
        }
        return 0;
    }
    static constexpr std::array<int, 5> kTypeFlags{AV_OPT_FLAG_VIDEO_PARAM, AV_OPT_FLAG_AUDIO_PARAM, 0,
                                                   AV_OPT_FLAG_SUBTITLE_PARAM, 0};
    AVCodecContext* video_defaults = staging.codec_defaults[kVideoDefaults].get();
    const AVOption* option = nullptr;
    int result = 0;
    for (size_t type = 0; type < kTypeFlags.size() && result >= 0; ++type) {
        const AVOption* known = av_opt_find(video_defaults, name, nullptr, kTypeFlags[type], 0);
        if (known == nullptr || (type != kVideoDefaults && IsVideoOnly(name))) {
            continue;
        }
        option = known;
        result = av_opt_set(staging.codec_defaults[type].get(), name, value.c_str(), 0);
    }
    if (option == nullptr) {
        option = TrySet(staging.format_defaults.get(), name, value, &result);
    }
    if (option == nullptr) {
        option = TrySet(staging.sws_defaults.get(), name, value, &result);
    }
    if (option == nullptr && name[0] != '\0') {
        const char* rest = name + 1;
        if (name[0] == 'a') {
            option = TrySet(staging.codec_defaults[kAudioDefaults].get(), rest, value, &result);
        } else if (name[0] == 'v') {
            option = TrySet(staging.codec_defaults[kVideoDefaults].get(), rest, value, &result);
        } else if (name[0] == 's') {
            option = TrySet(staging.codec_defaults[kSubtitleDefaults].get(), rest, value, &result);
        }
    }
    if (option != nullptr && result < 0) {
        PrintInvalidValue(name, value);
        return -1;
    }
    if (option == nullptr) {
        // Options of today's encoders and muxers that older generations
        // kept on every context ("crf", "preset", "muxrate"...).
        int kept = TryEncoderOption(staging, name, value);
        if (kept == 0) {
            kept = TryMuxerOption(staging, name, value);
        }
        if (kept < 0) {
            PrintInvalidValue(name, value);
            return -1;
        }
        return kept > 0 ? 0 : -1;
    }
    AddUnique(staging.generic_names, option->name);
    if (video_defaults->debug != 0 || staging.format_defaults->debug != 0) {
        staging.log_level = av::kLogDebug;
    }
    return 0;
}

void ApplyGenericOptions(OptionStaging& staging, void* defaults, void* target, int required_flags) {
    if (defaults == nullptr || target == nullptr) {
        return;
    }
    for (const std::string& name : staging.generic_names) {
        const AVOption* option = av_opt_find(defaults, name.c_str(), nullptr, required_flags, 0);
        if (option == nullptr) {
            continue;
        }
        uint8_t* text = nullptr;
        if (av_opt_get(defaults, name.c_str(), 0, &text) >= 0 && text != nullptr) {
            std::string value(reinterpret_cast<char*>(text));
            if (value.size() > 256) {
                value.resize(256);
            }
            av_opt_set(target, name.c_str(), value.c_str(), 0);
        }
        av_free(text);
    }
}

void ApplyEncoderOptions(OptionStaging& staging, AVCodecContext* ctx) {
    if (ctx->codec == nullptr || ctx->priv_data == nullptr) {
        return;
    }
    for (const PrivateOption& option : staging.encoder_options) {
        if (!EncoderKnows(ctx->codec, option.name.c_str())) {
            continue;
        }
        if (av_opt_set(ctx->priv_data, option.name.c_str(), option.value.c_str(), 0) < 0) {
            PrintInvalidValue(option.name.c_str(), option.value);
            AbortStaging(staging, kRefusedArguments);
        }
    }
}

void ApplyMuxerOptions(OptionStaging& staging, AVFormatContext* ctx) {
    if (ctx->oformat == nullptr || ctx->priv_data == nullptr) {
        return;
    }
    for (const PrivateOption& option : staging.muxer_options) {
        if (!ClassKnows(&ctx->oformat->priv_class, option.name.c_str())) {
            continue;
        }
        if (av_opt_set(ctx->priv_data, option.name.c_str(), option.value.c_str(), 0) < 0) {
            PrintInvalidValue(option.name.c_str(), option.value);
            AbortStaging(staging, kRefusedArguments);
        }
    }
}

}  // namespace vidmill
