#include "transcoder/PrepareTranscode.h"

#include "i18n/NumberText.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/MediaSetup.h"
#include "transcoder/ParseOptions.h"
#include "transcoder/SplitArguments.h"
#include "transcoder/TranscodeAbort.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace vidmill {
namespace {

// The RealMedia producer stops at its own size limit and writes its index
// afterwards: it is given the size less room for that index.
constexpr int64_t kHelixIndexReserve = 307200;

int64_t HelixSizeLimit(int64_t fs) {
    // Saturating: a huge -fs must not wrap around.
    const int64_t limit = fs < std::numeric_limits<int64_t>::min() + kHelixIndexReserve ? -1 : fs - kHelixIndexReserve;
    return limit < 0 ? 0 : limit;
}

// Has to run inside the caller's try block, since running out of memory here ends in an abort as
// well.
void StartParse(OptionStaging& s) {
    s.Reset();
    if (!s.CreateDefaults()) {
        PrintDiagnostic("memory allocation error occurred\n");
        AbortStaging(s, kRefusedFiles);
    }
}

// The job takes the staged options as one record, and the option defaults
// it needs when it creates streams; the staging area starts over.
void HandOver(OptionStaging& s, TranscodeContext& ctx) {
    static_cast<JobOptions&>(ctx) = std::move(static_cast<JobOptions&>(s));
    ctx.limit_filesize = std::max<int64_t>(s.limit_filesize, 0);
    ctx.vstats_file.reset();
    ctx.video_size = ctx.audio_size = ctx.extra_size = 0;
    ctx.nb_frames_dup = ctx.nb_frames_drop = 0;
    ctx.sws_flags = SWS_BICUBIC;
    ctx.timer_start = 0;
    ctx.encode_buffer_size = 262144;
    ctx.stop = 0;
    ctx.sws_defaults = std::move(s.sws_defaults);
    ctx.codec_defaults = std::move(s.codec_defaults);
    s.Reset();
}

}  // namespace

int PrepareTranscode(const std::string& text, TranscodeContext& ctx) {
    OptionStaging staging;
    return PrepareTranscode(staging, text, ctx);
}

int PrepareTranscode(OptionStaging& s, const std::string& text, TranscodeContext& ctx) {
    const ScopedNumericLocale numbers_with_a_point;
    const std::vector<std::string> args = SplitArguments(text);
    try {
        StartParse(s);
        // The callback creates an output for each output name met during the parse; the RealMedia
        // variant passes null instead.
        ParseOptions(s, args, &CreateOutputFile);
        // A file counts whether it was opened or merely recorded, so the request is refused only
        // when both lists are empty.
        if (s.output_files.empty() && s.recorded_outputs.empty()) {
            AbortWithMessage(s, "At least one output file must be specified\n");
        }
        if (s.input_files.empty() && s.recorded_inputs.empty()) {
            AbortWithMessage(s, "At least one input file must be specified\n");
        }
        // Comes after both checks because it is the only step that changes ctx.
        HandOver(s, ctx);
        return 0;
    } catch (const TranscodeAbort& abort) {
        s.Reset();
        return abort.code();
    }
}

int PrepareHelixSettings(const std::string& text, HelixSettings& settings) {
    OptionStaging staging;
    return PrepareHelixSettings(staging, text, settings);
}

int PrepareHelixSettings(OptionStaging& s, const std::string& text, HelixSettings& settings) {
    const ScopedNumericLocale numbers_with_a_point;
    const std::vector<std::string> args = SplitArguments(text);
    try {
        StartParse(s);
        // The RealMedia encoder reads its pictures through the media reader, which
        // does not turn them: the sizes stay those of the stored picture.
        s.autorotate = 0;
        ParseOptions(s, args, nullptr);
    } catch (const TranscodeAbort& abort) {
        s.Reset();
        return abort.code();
    }
    settings.audio_disable = s.audio_disable;
    settings.video_disable = s.video_disable;
    settings.recording_time = s.recording_time;
    settings.start_time = s.start_time;
    settings.limit_filesize = HelixSizeLimit(s.limit_filesize);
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
    settings.deinterlace = s.deinterlace > 0 ? 1 : 0;
    settings.pass = s.pass;
    av_opt_get_int(s.codec_defaults[kVideoDefaults].get(), "b", 0, &settings.video_bit_rate);
    av_opt_get_int(s.codec_defaults[kAudioDefaults].get(), "b", 0, &settings.audio_bit_rate);
    settings.rv40_platform = s.rv40_platform;
    // The input opened by -i is not the RealMedia encoder's business: release it.
    s.Reset();
    return 0;
}

}  // namespace vidmill
