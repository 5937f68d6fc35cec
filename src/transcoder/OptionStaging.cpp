/*
 * Resets the option staging area, fills it with fresh library defaults and tears it down when
 * parsing is refused. Reset leaves the default handles null, so CreateDefaults has to run before
 * they are used again. AbortStaging with code 0 does that itself and keeps the plain settings,
 * while a refusal code resets the area and throws.
 */
#include "transcoder/OptionStaging.h"

#include "transcoder/Diagnostics.h"
#include "transcoder/TranscodeAbort.h"

#include <cstdio>

namespace vidmill {

void OptionStaging::Reset() {
    // Move-assigning a new object releases what the old one held, so a member added later is reset
    // too unless a line here carries it over.
    OptionStaging fresh;
    fresh.allow_files = allow_files;
    fresh.input_io = input_io;
    fresh.rv40_platform = rv40_platform;
    *this = std::move(fresh);
}

bool OptionStaging::CreateDefaults() {
    static constexpr std::array<AVMediaType, 5> kTypes{AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_DATA,
                                                       AVMEDIA_TYPE_SUBTITLE, AVMEDIA_TYPE_ATTACHMENT};
    // The index doubles as the DefaultsSlot value, so kTypes must keep that enum's order.
    for (size_t i = 0; i < kTypes.size(); ++i) {
        codec_defaults[i].reset(avcodec_alloc_context3(nullptr));
        if (!codec_defaults[i]) {
            return false;
        }
        codec_defaults[i]->codec_type = kTypes[i];
    }
    format_defaults.reset(avformat_alloc_context());
    sws_defaults.reset(sws_alloc_context());
    if (!format_defaults || !sws_defaults) {
        return false;
    }
    SwsContext* sws = sws_defaults.get();
    av_opt_set_int(sws, "srcw", 16, 0);
    av_opt_set_int(sws, "srch", 16, 0);
    av_opt_set_int(sws, "dstw", 16, 0);
    av_opt_set_int(sws, "dsth", 16, 0);
    av_opt_set_int(sws, "src_format", 0, 0);
    av_opt_set_int(sws, "dst_format", 0, 0);
    av_opt_set_int(sws, "sws_flags", SWS_BICUBIC, 0);
    return true;
}

void AbortStaging(OptionStaging& staging, int code) {
    if (code == 0) {
        // Parsing goes on after "-pix_fmt list" and "-sample_fmt list": keep
        // the settings already given but drop every file and default.
        staging.output_files.clear();
        staging.input_files.clear();
        staging.stream_maps.clear();
        staging.meta_data_maps.clear();
        staging.metadata.clear();
        staging.intra_matrix.clear();
        staging.inter_matrix.clear();
        staging.generic_names.clear();
        staging.encoder_options.clear();
        staging.muxer_options.clear();
        staging.video_codec_name.clear();
        staging.audio_codec_name.clear();
        staging.subtitle_codec_name.clear();
        staging.CreateDefaults();
        return;
    }
    // Outputs first: their files are closed by the handle deleters.
    staging.output_files.clear();
    staging.Reset();
    // Any nonzero code other than kRefusedFiles is raised as kRefusedArguments.
    throw TranscodeAbort(code == kRefusedFiles ? kRefusedFiles : kRefusedArguments);
}

void AbortWithMessage(OptionStaging& staging, const std::string& message, int refusal) {
    // Printed before the abort, while text the message may share with the staging area still
    // exists. The "%s" keeps a percent sign in a file name from being read as a format.
    PrintDiagnostic("%s", message.c_str());
    AbortStaging(staging, refusal);
    throw TranscodeAbort(refusal);  // not reached: AbortStaging raises
}

}  // namespace vidmill
