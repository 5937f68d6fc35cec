#include "transcoder/PrepareTranscode.h"

#include "transcoder/Diagnostics.h"
#include "transcoder/MediaSetup.h"
#include "transcoder/ParseOptions.h"
#include "transcoder/SplitArguments.h"
#include "transcoder/TranscodeAbort.h"

#include <cstdio>

namespace vidmill {
namespace {

constexpr int64_t kFileSizeReserve = 307200;

int64_t SizeLimit(int64_t fs) {
    // Saturating: a huge -fs must not wrap around.
    const int64_t limit = fs < std::numeric_limits<int64_t>::min() + kFileSizeReserve ? -1 : fs - kFileSizeReserve;
    return limit < 0 ? 0 : limit;
}

void StartParse(OptionStaging& s) {
    s.Reset();
    if (!s.CreateDefaults()) {
        PrintDiagnostic("memory allocation error occurred\n");
        AbortStaging(s, 1);
    }
}

void HandOver(OptionStaging& s, TranscodeContext& ctx) {
    ctx.input_files = std::move(s.input_files);
    ctx.output_files = std::move(s.output_files);
    ctx.stream_maps = std::move(s.stream_maps);
    ctx.meta_data_maps = std::move(s.meta_data_maps);

    ctx.pad_top = s.pad_top;
    ctx.pad_bottom = s.pad_bottom;
    ctx.pad_left = s.pad_left;
    ctx.pad_right = s.pad_right;
    ctx.pad_color_y = s.pad_color_y;
    ctx.pad_color_u = s.pad_color_u;
    ctx.pad_color_v = s.pad_color_v;
    ctx.crop_top = s.crop_top;
    ctx.crop_bottom = s.crop_bottom;
    ctx.crop_left = s.crop_left;
    ctx.crop_right = s.crop_right;

    ctx.max_frames = {s.max_video_frames, s.max_audio_frames, s.max_data_frames, std::numeric_limits<int>::max()};
    ctx.same_quality = s.same_quality;
    ctx.deinterlace = s.do_deinterlace;
    ctx.top_field_first = s.top_field_first;
    ctx.me_threshold = static_cast<int>(s.me_threshold);
    ctx.audio_disable = s.audio_disable;
    ctx.subtitle_disable = s.subtitle_disable;

    ctx.recording_time = s.recording_time;
    ctx.start_time = s.start_time;
    ctx.rec_timestamp = s.rec_timestamp;
    ctx.input_ts_offset = s.input_ts_offset;
    ctx.metadata = std::move(s.metadata);

    ctx.pass = s.do_pass;
    ctx.pass_logfile_prefix = s.pass_logfile_prefix;
    ctx.audio_stream_copy = s.audio_stream_copy;
    ctx.video_stream_copy = s.video_stream_copy;
    ctx.subtitle_stream_copy = s.subtitle_stream_copy;

    ctx.video_sync_method = s.video_sync_method;
    ctx.audio_sync_method = s.audio_sync_method;
    ctx.audio_drift_threshold = s.audio_drift_threshold;
    ctx.copy_ts = s.copy_ts;
    ctx.shortest = s.opt_shortest;

    ctx.vstats_filename = s.vstats_filename;
    ctx.vstats_file.reset();
    ctx.program_id = s.opt_programid;
    ctx.copy_initial_nonkeyframes = s.copy_initial_nonkeyframes;
    ctx.audio_volume = s.audio_volume;

    ctx.video_size = ctx.audio_size = ctx.extra_size = 0;
    ctx.nb_frames_dup = ctx.nb_frames_drop = 0;
    ctx.input_sync = s.input_sync;
    ctx.limit_filesize = SizeLimit(s.limit_filesize);

    ctx.dts_delta_threshold = s.dts_delta_threshold;
    ctx.sws_flags = SWS_BICUBIC;
    ctx.timer_start = 0;
    ctx.encode_buffer_size = 262144;
    ctx.verbose = static_cast<int>(s.verbose);
    ctx.stop = 0;

    ctx.sws_defaults = std::move(s.sws_defaults);
    ctx.codec_defaults = std::move(s.codec_defaults);
    s.Reset();
}

}  // namespace

std::mutex& TranscoderMutex() {
    static std::mutex mutex;
    return mutex;
}

int PrepareTranscode(const std::string& text, TranscodeContext& ctx) {
    return PrepareTranscode(TheStaging(), text, ctx);
}

int PrepareTranscode(OptionStaging& s, const std::string& text, TranscodeContext& ctx) {
    const std::vector<std::string> args = SplitArguments(text);
    try {
        StartParse(s);
        ParseOptions(s, args, &CreateOutputFile);
        if (s.output_files.empty() && s.recorded_outputs.empty()) {
            AbortWithMessage(s, "At least one output file must be specified\n");
        }
        if (s.input_files.empty() && s.recorded_inputs.empty()) {
            AbortWithMessage(s, "At least one input file must be specified\n");
        }
        HandOver(s, ctx);
        return 0;
    } catch (const TranscodeAbort&) {
        s.Reset();
        return -1;
    }
}

int PrepareHelixSettings(const std::string& text, HelixSettings& settings) {
    return PrepareHelixSettings(TheStaging(), text, settings);
}

int PrepareHelixSettings(OptionStaging& s, const std::string& text, HelixSettings& settings) {
    const std::vector<std::string> args = SplitArguments(text);
    try {
        StartParse(s);
        ParseOptions(s, args, nullptr);
    } catch (const TranscodeAbort&) {
        s.Reset();
        return -1;
    }
    settings.audio_disable = s.audio_disable;
    settings.recording_time = s.recording_time;
    settings.start_time = s.start_time;
    settings.limit_filesize = SizeLimit(s.limit_filesize);
    settings.frame_width = s.frame_width;
    settings.frame_height = s.frame_height;
    settings.aspect_ratio = s.frame_aspect_ratio;
    settings.frame_rate = s.frame_rate.den > 0 ? static_cast<double>(s.frame_rate.num / s.frame_rate.den) : 0.0;
    settings.audio_volume = s.audio_volume;
    settings.audio_sample_rate = static_cast<int>(s.audio_sample_rate);
    settings.audio_channels = static_cast<int>(s.audio_channels);
    settings.bits_per_sample = s.audio_sample_fmt == AV_SAMPLE_FMT_U8    ? 8
                               : s.audio_sample_fmt == AV_SAMPLE_FMT_S32 ? 32
                                                                         : 16;
    settings.pad_top = s.pad_top;
    settings.pad_bottom = s.pad_bottom;
    settings.pad_left = s.pad_left;
    settings.pad_right = s.pad_right;
    settings.pad_color_y = s.pad_color_y;
    settings.pad_color_u = s.pad_color_u;
    settings.pad_color_v = s.pad_color_v;
    settings.deinterlace = s.do_deinterlace;
    settings.pass = s.do_pass;
    av_opt_get_int(s.codec_defaults[kVideoDefaults].get(), "b", 0, &settings.video_bit_rate);
    av_opt_get_int(s.codec_defaults[kAudioDefaults].get(), "b", 0, &settings.audio_bit_rate);
    settings.rv40_platform = s.rv40_platform;
    // The input opened by -i is not the RealMedia encoder's business: release it.
    s.Reset();
    return 0;
}

}  // namespace vidmill
