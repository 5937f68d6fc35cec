#include "av/AvError.h"
#include "transcoder/TranscodeStages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// The video output step: frame-rate synchronisation and encoding of one
// decoded picture for one output stream.
namespace vidmill {
namespace {

// How many output slots a picture fills: first the slots before it is due,
// which keep showing the picture before it, then its own.
struct Slots {
    int64_t held = 0;   // copies of the previous picture
    int64_t fresh = 0;  // copies of this picture
};

// Constant-rate outputs give every picture the slot nearest its source time,
// so no picture is shown more than half a frame away from it: a picture due
// later than the next free slot leaves the slots between to the picture
// before it (a gap in a variable-rate source, or a faster output rate); one
// whose slot is already taken is dropped. Variable-rate outputs take the
// source's times, dropping only pictures too close together.
Slots SlotsFor(TranscodeContext& ctx, OutputStreamState& ost, int64_t time) {
    const double frame_duration = av_q2d(ost.encoder->time_base);
    const bool sync = ctx.video_sync_method > 0 || (ctx.video_sync_method < 0 && frame_duration > 0.001);
    const double source_time = static_cast<double>(time - ctx.start_time) / av::kTimeBase;
    const double position = frame_duration > 0.0 ? source_time / frame_duration : 0.0;
    Slots slots{0, 1};
    if (!sync) {
        ost.sync_opts = std::llround(position);
        return slots;
    }
    const AVOutputFormat* format = ctx.output_files[static_cast<size_t>(ost.file_index)].container->oformat;
    const bool variable = ctx.video_sync_method == 2 ||
                          (ctx.video_sync_method < 0 && (format->flags & AVFMT_VARIABLE_FPS) != 0);
    if (variable) {
        const double delta = position - static_cast<double>(ost.sync_opts);
        if (delta <= -0.6) {
            slots.fresh = 0;
        } else if (delta > 0.6) {
            ost.sync_opts = std::llround(position);
        }
        return slots;
    }
    const int64_t due = std::llround(position);
    if (due < ost.sync_opts) {
        slots.fresh = 0;
    } else if (ost.held && ost.held->buf[0] != nullptr) {
        slots.held = due - ost.sync_opts;
    } else {
        slots.fresh = due - ost.sync_opts + 1;  // the first picture also fills the slots before it
    }
    return slots;
}

// Encodes copies of a shaped picture in the next slots, within the piece's
// limits of pictures and time; false once a limit is reached.
bool WriteCopies(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, AVFrame* out, int64_t copies) {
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
    for (int64_t i = 0; i < copies; ++i) {
        if (ost.frame_number >= ctx.max_video_frames) {
            return false;  // beyond the piece's picture limit
        }
        if (ctx.recording_time != std::numeric_limits<int64_t>::max() &&
            av_compare_ts(ost.sync_opts, enc->time_base, ctx.recording_time, av::kTimeBaseQ) >= 0) {
            ctx.picture_beyond_time_limit = true;
            return false;  // beyond the piece's time limit
        }
        out->pts = ost.sync_opts;
        EncodeAndWrite(ctx, host, ost, out);
        ++ost.sync_opts;
        ++ost.frame_number;
    }
    return true;
}

}  // namespace

void OutputVideo(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, InputStreamState& ist,
                 AVFrame* picture, int64_t time) {
    const Slots slots = SlotsFor(ctx, ost, time);
    if (slots.fresh == 0) {
        ++ctx.nb_frames_drop;
    }
    ctx.nb_frames_dup += slots.held + std::max<int64_t>(0, slots.fresh - 1);
    bool open = true;
    if (slots.held > 0) {
        open = WriteCopies(ctx, host, ost, ShapePicture(ctx, host, ost, ist, ost.held.get()), slots.held);
    }
    if (open && slots.fresh > 0) {
        WriteCopies(ctx, host, ost, ShapePicture(ctx, host, ost, ist, picture), slots.fresh);
    }
    // The newest picture is the one shown until the next is due.
    if (!ost.held) {
        ost.held = av::MakeFrame();
    } else {
        av_frame_unref(ost.held.get());
    }
    if (!ost.held || av_frame_ref(ost.held.get(), picture) < 0) {
        AbortTranscode(ctx, host, "Could not keep a picture: out of memory\n");
    }
}

}  // namespace vidmill
