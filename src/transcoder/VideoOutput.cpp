#include "av/AvError.h"
#include "transcoder/TranscodeStages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstring>
#include <string>

// The video output step: frame-rate synchronisation and encoding of one
// decoded picture for one output stream.
namespace vidmill {
namespace {

int CopiesToWrite(TranscodeContext& ctx, OutputStreamState& ost, int64_t time) {
    const double frame_duration = av_q2d(ost.encoder->time_base);
    const bool sync = ctx.video_sync_method > 0 || (ctx.video_sync_method < 0 && frame_duration > 0.001);
    const double source_time = static_cast<double>(time - ctx.start_time) / av::kTimeBase;
    const double position = frame_duration > 0.0 ? source_time / frame_duration : 0.0;
    const double delta = position - static_cast<double>(ost.sync_opts);
    int copies = 1;
    if (sync) {
        const AVOutputFormat* format = ctx.output_files[static_cast<size_t>(ost.file_index)].container->oformat;
        if (delta < -1.1) {
            copies = 0;
        } else if (ctx.video_sync_method == 2 ||
                   (ctx.video_sync_method < 0 && (format->flags & AVFMT_VARIABLE_FPS) != 0)) {
            if (delta <= -0.6) {
                copies = 0;
            } else if (delta > 0.6) {
                ost.sync_opts = std::llround(position);
            }
        } else if (delta > 1.1) {
            copies = static_cast<int>(std::lround(delta));
        }
    } else {
        ost.sync_opts = std::llround(position);
    }
    if (copies == 0) {
        ++ctx.nb_frames_drop;
    } else if (copies > 1) {
        ctx.nb_frames_dup += copies - 1;
    }
    const int64_t left = ctx.max_video_frames - ost.frame_number;
    return static_cast<int>(std::clamp<int64_t>(copies, 0, std::max<int64_t>(0, left)));
}

}  // namespace

void OutputVideo(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, InputStreamState& ist,
                 AVFrame* picture, int64_t time) {
    const int copies = CopiesToWrite(ctx, ost, time);
    if (copies <= 0) {
        return;
    }
    AVFrame* out = ShapePicture(ctx, host, ost, ist, picture);
    AVCodecContext* enc = ost.encoder;
    out->pict_type = AV_PICTURE_TYPE_NONE;  // the encoder chooses its own picture types
    out->key_frame = 0;
    out->sample_aspect_ratio = enc->sample_aspect_ratio;
    if (ctx.top_field_first >= 0) {
        out->top_field_first = ctx.top_field_first;
    }
    if (ctx.same_quality == 0) {
        out->quality = enc->global_quality;
    }
    for (int i = 0; i < copies; ++i) {
        if (ctx.recording_time != std::numeric_limits<int64_t>::max() &&
            av_compare_ts(ost.sync_opts, enc->time_base, ctx.recording_time, av::kTimeBaseQ) >= 0) {
            break;  // beyond the piece's time limit
        }
        out->pts = ost.sync_opts;
        EncodeAndWrite(ctx, host, ost, out);
        ++ost.sync_opts;
        ++ost.frame_number;
    }
}

}  // namespace vidmill
