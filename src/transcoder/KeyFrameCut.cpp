/*
 * Picks the first copied video stream that is not an attached picture and lets its key frames
 * decide where a time-limited piece ends. PlanKeyFrameCut must run first, since it resets the cut
 * state in the context that the other two functions read. BeforeKeyFrameCut then judges packets
 * one by one and fixes the cut time, and KeyFrameCutEnd reports that time once the streams in use
 * have reached it.
 */
#include "av/AvError.h"
#include "transcoder/TranscodeStages.h"

#include <algorithm>
#include <limits>

// Ending a time-limited piece of copied pictures at a key frame.
namespace vidmill {
namespace {

int64_t PacketMicros(const InputStreamState& ist, const AVPacket* packet) {
    const int64_t time = packet->pts != av::kNoPts ? packet->pts : packet->dts;
    return time == av::kNoPts ? av::kNoPts : av_rescale_q(time, ist.stream->time_base, av::kTimeBaseQ);
}

// The piece's limit in source time: the next multiple of the limit after its
// start, so that pieces continued after an interruption meet the same key frames.
int64_t CutTarget(const TranscodeContext& ctx) {
    // With a limit of 10 s, a start of 25 s gives (25 / 10 + 1) * 10 = 30 s; a start of exactly 10
    // s gives 20 s.
    const int64_t start = std::max<int64_t>(ctx.start_time, 0);
    return (start / ctx.recording_time + 1) * ctx.recording_time;
}

bool SourceWritten(const TranscodeContext& ctx, const InputStreamState& ist) {
    return std::any_of(ist.outputs.begin(), ist.outputs.end(), [&ctx](int index) {
        return ctx.output_streams[static_cast<size_t>(index)].written_any;
    });
}

}  // namespace

void PlanKeyFrameCut(TranscodeContext& ctx) {
    ctx.key_cut_source = -1;
    ctx.key_cut_time = av::kNoPts;
    ctx.past_key_cut.assign(ctx.input_streams.size(), false);
    if (ctx.recording_time <= 0 || ctx.recording_time == std::numeric_limits<int64_t>::max()) {
        return;
    }
    for (const OutputStreamState& ost : ctx.output_streams) {
        if (ost.stream_copy && ost.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (ost.stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
            ctx.key_cut_source = ost.source_index;
            break;
        }
    }
    if (ctx.key_cut_source < 0) {
        return;
    }
    // Where the cut falls is not known yet, so encoded sound runs unlimited until
    // BeforeKeyFrameCut sets its real limit.
    for (OutputStreamState& ost : ctx.output_streams) {
        if (ost.encoding_needed && ost.encoder->codec_type == AVMEDIA_TYPE_AUDIO) {
            ost.sample_limit = std::numeric_limits<int64_t>::max();
        }
    }
}

bool BeforeKeyFrameCut(TranscodeContext& ctx, int input_index, const AVPacket* packet) {
    const InputStreamState& ist = ctx.input_streams[static_cast<size_t>(input_index)];
    const int64_t time = PacketMicros(ist, packet);
    const bool pictures = input_index == ctx.key_cut_source;
    if (ctx.key_cut_time == av::kNoPts) {
        const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        // Requiring a written packet keeps the piece from ending before it holds a picture.
        if (!pictures || !key || time == av::kNoPts || time < CutTarget(ctx) || !SourceWritten(ctx, ist)) {
            return true;
        }
        ctx.key_cut_time = time;
        // The sound the piece encodes ends where its pictures do.
        for (OutputStreamState& ost : ctx.output_streams) {
            // A cut at 12 s with a start of 2 s at 48000 Hz allows 480000 samples.
            if (ost.encoding_needed && ost.encoder->codec_type == AVMEDIA_TYPE_AUDIO) {
                ost.sample_limit =
                    av_rescale_rnd(time - ctx.start_time, ost.encoder->sample_rate, av::kTimeBase, AV_ROUND_UP);
            }
        }
    } else if (!pictures && time != av::kNoPts && time < ctx.key_cut_time) {
        return true;
    }
    // The cut key frame itself is held back too, as is a packet without a time once the cut is
    // set.
    ctx.past_key_cut[static_cast<size_t>(input_index)] = true;
    return false;
}

int64_t KeyFrameCutEnd(const TranscodeContext& ctx, bool input_ended) {
    if (ctx.key_cut_source < 0 || ctx.key_cut_time == av::kNoPts) {
        return av::kNoPts;
    }
    for (size_t i = 0; i < ctx.input_streams.size() && !input_ended; ++i) {
        // A stream still short of the cut may have packets that belong to this piece; at the
        // input's end none can follow, so the wait is skipped.
        if (!ctx.input_streams[i].discard && !ctx.past_key_cut[i]) {
            return av::kNoPts;
        }
    }
    return ctx.key_cut_time;
}

}  // namespace vidmill
