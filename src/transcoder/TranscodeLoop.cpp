#include "app/ProcessFlags.h"
#include "av/AvError.h"
#include "i18n/NumberText.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/PieceSize.h"
#include "transcoder/RunTranscode.h"
#include "transcoder/TranscodeStages.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>

// RunTranscode: set-up, the main loop that chooses an input, reads a packet
// and hands it on, and the end of the piece.
namespace vidmill {

double OutputTime(const TranscodeContext& ctx, const OutputStreamState& ost) {
    if (ost.encoding_needed && ost.encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        return static_cast<double>(ost.sync_opts) * av_q2d(ost.encoder->time_base);
    }
    if (ost.stream_copy) {
        return ost.output_time;
    }
    const InputStreamState& ist = ctx.input_streams[static_cast<size_t>(ost.source_index)];
    return static_cast<double>(ist.pts - ctx.start_time) / av::kTimeBase;
}

namespace {

using std::chrono::milliseconds;

bool ReachedFrameLimit(const TranscodeContext& ctx, const OutputStreamState& ost) {
    switch (ost.stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        return ost.frame_number >= ctx.max_video_frames;
    case AVMEDIA_TYPE_AUDIO:
        return ost.frame_number >= ctx.max_audio_frames;
    case AVMEDIA_TYPE_DATA:
        return ost.frame_number >= ctx.max_data_frames;
    default:
        return false;  // subtitles have no frame limit
    }
}

struct Choice {
    int file = -1;
    double time = 0.0;  // smallest output time
    bool any_empty = false;
    bool limit_reached = false;
};

Choice ChooseInput(const TranscodeContext& ctx) {
    Choice choice;
    double best = std::numeric_limits<double>::max();
    double smallest_time = std::numeric_limits<double>::max();
    for (const OutputStreamState& ost : ctx.output_streams) {
        const InputStreamState& ist = ctx.input_streams[static_cast<size_t>(ost.source_index)];
        const InputFileState& file = ctx.input_states[static_cast<size_t>(ist.file_index)];
        if (file.momentarily_empty) {
            choice.any_empty = true;
            continue;
        }
        const double time = OutputTime(ctx, ost);
        const double key = ctx.input_sync != 0 ? static_cast<double>(ist.pts) / av::kTimeBase : time;
        if (time < smallest_time) {
            smallest_time = time;
        }
        if (!file.ended && key < best) {
            best = key;
            choice.file = ist.file_index;
        }
        if (ReachedFrameLimit(ctx, ost)) {
            choice.limit_reached = true;
        }
    }
    choice.time = smallest_time == std::numeric_limits<double>::max() ? 0.0 : smallest_time;
    if (choice.limit_reached) {
        choice.file = -1;
    }
    return choice;
}

void ReportProgress(const TranscodeContext& ctx, ITranscodeHost& host, double output_time) {
    const AVFormatContext* last = ctx.input_files.back().container.get();
    if (last->duration <= 0 || last->duration == av::kNoPts) {
        return;  // unknown length: the progress stays where it was
    }
    const float percent = static_cast<float>((ctx.elapsed_seconds + output_time) * 1000000.0 * 99.0 /
                                             static_cast<double>(last->duration));
    host.SetProgress(std::clamp(percent, 0.0f, 99.0f));
}

// Shifts the packet by the input's offset, applies the stream's scale and
// corrects discontinuities of formats that declare them.
void AdjustTimestamps(TranscodeContext& ctx, InputFile& input, InputStreamState& ist, AVPacket* packet) {
    const AVRational tb = ist.stream->time_base;
    const int64_t offset = av_rescale_q(input.ts_offset, av::kTimeBaseQ, tb);
    if (packet->dts != av::kNoPts) {
        packet->dts += offset;
    }
    if (packet->pts != av::kNoPts) {
        packet->pts += offset;
    }
    if (ist.ts_scale != 0.0) {
        if (packet->pts != av::kNoPts) {
            packet->pts = std::llround(static_cast<double>(packet->pts) * ist.ts_scale);
        }
        if (packet->dts != av::kNoPts) {
            packet->dts = std::llround(static_cast<double>(packet->dts) * ist.ts_scale);
        }
    }
    const AVInputFormat* format = input.container->iformat;
    if (packet->dts == av::kNoPts) {
        return;
    }
    if (ist.last_dts != av::kNoPts && ctx.copy_ts == 0 && (format->flags & AVFMT_TS_DISCONT) != 0) {
        // Decoding times only grow within a stream; presentation times do not
        // (B-frames), so they say nothing about a discontinuity.
        const int64_t dts = av_rescale_q(packet->dts, tb, av::kTimeBaseQ);
        const int64_t delta = dts - ist.next_dts;
        const auto threshold = static_cast<int64_t>(static_cast<double>(ctx.dts_delta_threshold) * av::kTimeBase);
        if (std::llabs(delta) > threshold || dts < ist.last_dts) {
            input.ts_offset -= delta;
            const int64_t shift = av_rescale_q(delta, av::kTimeBaseQ, tb);
            packet->dts -= shift;
            if (packet->pts != av::kNoPts) {
                packet->pts -= shift;
            }
        }
    }
    ist.last_dts = av_rescale_q(packet->dts, tb, av::kTimeBaseQ);
    ist.next_dts = ist.last_dts + (packet->duration > 0 ? av_rescale_q(packet->duration, tb, av::kTimeBaseQ) : 0);
}

// The furthest the source was read, from its start (the input's offset
// already moved the packet there).
void NoteSourceTime(SourceReach& reach, const InputStreamState& ist, const AVPacket* packet) {
    const int64_t time = packet->pts != av::kNoPts ? packet->pts : packet->dts;
    if (time == av::kNoPts) {
        return;
    }
    const int64_t end = av_rescale_q(time + std::max<int64_t>(packet->duration, 0), ist.stream->time_base, av::kTimeBaseQ);
    reach.end = std::max(reach.end, end);
}

// Ends the piece at time (microseconds of output time): each stream stops there,
// as at a time limit.
void LimitPieceTime(TranscodeContext& ctx, int64_t time) {
    if (time >= ctx.recording_time) {
        return;
    }
    ctx.recording_time = std::max<int64_t>(time, 0);
    for (OutputStreamState& ost : ctx.output_streams) {
        if (ost.encoding_needed && ost.encoder->codec_type == AVMEDIA_TYPE_AUDIO) {
            ost.sample_limit = av_rescale_rnd(ctx.recording_time, ost.encoder->sample_rate, av::kTimeBase, AV_ROUND_UP);
        }
    }
}

// An input ended with -shortest: the piece ends where that input's streams end.
// The other inputs' decoders still hold pictures and sound read ahead, which the
// drain at the end would otherwise write past that point.
void EndAtInput(TranscodeContext& ctx, int file) {
    int64_t end = av::kNoPts;
    for (const InputStreamState& ist : ctx.input_streams) {
        if (ist.file_index == file && !ist.discard && ist.next_pts != av::kNoPts) {
            end = std::max(end, ist.next_pts);
        }
    }
    ctx.shortest_input_ended = true;
    if (end != av::kNoPts) {
        LimitPieceTime(ctx, end - ctx.start_time);
    }
}

}  // namespace

void ReportOutputProgress(const TranscodeContext& ctx, ITranscodeHost& host) {
    double smallest = std::numeric_limits<double>::max();
    for (const OutputStreamState& ost : ctx.output_streams) {
        smallest = std::min(smallest, OutputTime(ctx, ost));
    }
    if (smallest != std::numeric_limits<double>::max()) {
        ReportProgress(ctx, host, smallest);
    }
}

void RunLoop(TranscodeContext& ctx, ITranscodeHost& host) {
    AVPacket* packet = ctx.read_packet.get();
    while (ctx.stop.load() == 0) {
        // A paused job consumes nothing; a stop still ends it.
        while (host.IsPaused() && ctx.stop.load() == 0) {
            std::this_thread::sleep_for(milliseconds(100));
        }
        if (ctx.stop.load() != 0) {
            break;
        }
        if (g_background.load()) {  // yield to the user's other work
            std::this_thread::sleep_for(milliseconds(1));
        }
        const Choice choice = ChooseInput(ctx);
        if (choice.file < 0) {
            if (choice.any_empty && !choice.limit_reached) {
                for (InputFileState& state : ctx.input_states) {
                    state.momentarily_empty = false;
                }
                // Wait a second for data, in steps that still notice a stop.
                for (int step = 0; step < 10 && ctx.stop.load() == 0; ++step) {
                    std::this_thread::sleep_for(milliseconds(100));
                }
                continue;
            }
            // Input that ends after the cut's key frame was read goes on in the next piece.
            if (const int64_t cut = KeyFrameCutEnd(ctx, true); cut != av::kNoPts) {
                ctx.elapsed_seconds += static_cast<double>(cut - ctx.start_time) / av::kTimeBase;
                break;
            }
            ctx.input_finished = 1;
            break;
        }
        ReportProgress(ctx, host, choice.time);
        const double limit = static_cast<double>(ctx.recording_time) / av::kTimeBase;
        if (ctx.key_cut_source < 0 && limit <= choice.time) {  // the piece's time limit
            // Nothing beyond the limit was written: the next piece starts there.
            ctx.elapsed_seconds += limit;
            break;
        }
        // The piece's size limit, on the first output's size once it is cut: the
        // piece then ends as at a time limit, where its streams have all got to.
        if (!ctx.piece_size_reached && PieceSizeReached(ctx)) {
            ctx.piece_size_reached = true;
            LimitPieceTime(ctx, PieceCutTime(ctx));
            continue;
        }

        InputFile& input = ctx.input_files[static_cast<size_t>(choice.file)];
        InputFileState& state = ctx.input_states[static_cast<size_t>(choice.file)];
        const int read = av_read_frame(input.container.get(), packet);
        if (read == av::ErrorFromErrno(EAGAIN)) {
            state.momentarily_empty = true;
            continue;
        }
        if (read < 0) {
            state.ended = true;
            if (ctx.shortest != 0) {
                EndAtInput(ctx, choice.file);
                ctx.input_finished = 1;  // the shortest input ended: so does the job
                break;
            }
            continue;
        }
        for (InputFileState& s : ctx.input_states) {
            s.momentarily_empty = false;
        }
        if (packet->stream_index < 0 || packet->stream_index >= state.stream_count) {
            av_packet_unref(packet);
            continue;
        }
        const int index = state.first_stream + packet->stream_index;
        InputStreamState& ist = ctx.input_streams[static_cast<size_t>(index)];
        if (ist.discard) {
            av_packet_unref(packet);
            continue;
        }
        AdjustTimestamps(ctx, input, ist, packet);
        if (ctx.key_cut_source >= 0 && !BeforeKeyFrameCut(ctx, index, packet)) {
            av_packet_unref(packet);
            if (const int64_t cut = KeyFrameCutEnd(ctx, false); cut != av::kNoPts) {
                ctx.elapsed_seconds += static_cast<double>(cut - ctx.start_time) / av::kTimeBase;
                break;
            }
            continue;
        }
        if (choice.file == 0) {
            NoteSourceTime(ctx.reach, ist, packet);
        }
        if (ProcessPacket(ctx, host, index, packet) < 0) {
            PrintDiagnostic("Error while decoding stream #%d.%d\n", ist.file_index, ist.stream_index);
        }
        av_packet_unref(packet);
    }
}

int RunTranscode(TranscodeContext& ctx, ITranscodeHost& host) {
    // Numbers in files the job writes (statistics, two-pass logs) and in
    // what the libraries parse on this thread keep their point.
    const ScopedNumericLocale numbers_with_a_point;
    int result = SetUpStreams(ctx, host);
    if (result == 0) {
        result = OpenCodecsAndHeaders(ctx, host);
    }
    if (result < 0) {
        ReleasePiece(ctx);
        return result;
    }
    ctx.timer_start = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
    ctx.picture_beyond_time_limit = false;
    ctx.shortest_input_ended = false;
    ctx.piece_size_reached = false;
    PlanKeyFrameCut(ctx);
    RunLoop(ctx, host);
    EndPiece(ctx, host);
    return 0;
}

}  // namespace vidmill
