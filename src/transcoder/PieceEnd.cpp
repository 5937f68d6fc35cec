#include "av/AvError.h"
#include "av/CodecLock.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/TranscodeStages.h"

#include <limits>
#include <string>

// Ending a piece: draining, trailers, the frame count, closing the codecs.
namespace vidmill {

namespace {

// What the piece gave the outputs, and what its source says of its length.
void NotePieceReach(TranscodeContext& ctx) {
    SourceReach& reach = ctx.reach;
    for (const OutputStreamState& ost : ctx.output_streams) {
        const AVMediaType type = ost.stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && (ost.stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
            reach.wants_pictures = true;
            reach.pictures += ost.frame_number;
        } else if (type == AVMEDIA_TYPE_AUDIO) {
            reach.wants_sound = true;
            reach.sounds += ost.frame_number;
        }
    }
    if (!ctx.input_files.empty()) {
        const AVFormatContext* source = ctx.input_files.front().container.get();
        const bool stated = source->duration > 0 && source->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
        reach.duration = stated ? source->duration : 0;
    }
    reach.limited = ctx.max_video_frames != std::numeric_limits<int>::max() ||
                    ctx.max_audio_frames != std::numeric_limits<int>::max() || ctx.shortest != 0;
}

}  // namespace

void EndPiece(TranscodeContext& ctx, ITranscodeHost& host) {
    if (ctx.input_finished != 0) {
        for (size_t i = 0; i < ctx.input_streams.size(); ++i) {
            if (ctx.input_streams[i].decoding_needed) {
                ProcessPacket(ctx, host, static_cast<int>(i), nullptr);
            }
        }
        ReportOutputProgress(ctx, host);
        if (ctx.picture_beyond_time_limit && !ctx.shortest_input_ended) {
            // The pictures drained passed the time limit: the input ended while the
            // decoders held what lies beyond it, and the next piece starts there.
            ctx.input_finished = 0;
            ctx.elapsed_seconds += static_cast<double>(ctx.recording_time) / av::kTimeBase;
        }
    } else if (ctx.stop.load() == 0) {
        // A piece cut by its time limit (a size cut becomes one): the pictures and
        // samples the encoders still hold are inside the piece, so they are written
        // too (the next piece starts after them); what the decoders hold lies beyond
        // the limit and goes with them. A stop drains nothing.
        for (OutputStreamState& ost : ctx.output_streams) {
            DrainEncoder(ctx, host, ost);
        }
    }
    // The trailer is written in every case so that a cut piece stays playable. It
    // also flushes what is still buffered, so a full disk shows here with a short
    // output: the piece then fails instead of passing for complete.
    std::string failure;
    for (size_t f = 0; f < ctx.output_files.size(); ++f) {
        const int ret = av_write_trailer(ctx.output_files[f].container.get());
        if (ret < 0 && failure.empty()) {
            failure = "Could not write trailer for output file #" + std::to_string(f) + ": " + av::ErrorText(ret) + "\n";
        }
    }
    ctx.first_stream_frames = ctx.output_streams.empty() ? 0 : ctx.output_streams.front().frame_number;
    NotePieceReach(ctx);
    host.SetFrameCount(ctx.first_stream_frames);
    if (!failure.empty()) {
        AbortTranscode(ctx, host, failure);
    }
    ReleasePiece(ctx);
}

void ReleasePiece(TranscodeContext& ctx) {
    for (OutputFile& output : ctx.output_files) {
        for (OutputStreamSetup& setup : output.streams) {
            av::FreeCodecContext(setup.encoder_context);
        }
    }
    for (InputFile& input : ctx.input_files) {
        for (InputStreamSetup& setup : input.streams) {
            av::FreeCodecContext(setup.decoder_context);
        }
    }
    // Pass-2 statistics buffers, log files, FIFOs, pictures, scalers and
    // resamplers go with the records.
    ctx.output_streams.clear();
    ctx.input_streams.clear();
    ctx.input_states.clear();
    ctx.read_packet.reset();
    ctx.copy_packet.reset();
}

}  // namespace vidmill
