#include "transcoder/PieceSize.h"

#include "av/AvError.h"
#include "transcoder/TranscodeStages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vidmill {
namespace {

// What a container adds to the coded data: a share of it (pack and page
// headers, padding) and bytes per packet (block headers and the index the
// trailer writes), and the trailer's fixed part.
struct ContainerCost {
    double share = 0.0;
    int64_t per_packet = 0;
    int64_t trailer = 0;
};

ContainerCost CostOf(const AVOutputFormat* format) {
    const char* name = format != nullptr ? format->name : "";
    auto is = [name](const char* candidate) { return std::strcmp(name, candidate) == 0; };
    if (is("mp4") || is("mov") || is("3gp") || is("3g2") || is("ipod") || is("psp")) {
        return {0.0, 16, 4096};  // sample size, time and chunk tables in the moov
    }
    if (is("avi")) {
        return {0.0, 34, 1024};  // chunk header, padding, idx1 and OpenDML entries
    }
    if (is("matroska") || is("webm")) {
        return {0.0, 12, 4096};  // block and cluster headers, cues
    }
    if (is("mpeg") || is("vob") || is("svcd") || is("vcd") || is("dvd")) {
        return {0.03, 24, 2048};  // pack and PES headers, padded packs
    }
    if (is("mpegts")) {
        return {0.03, 200, 2048};  // transport packet headers, padded PES ends
    }
    if (is("asf") || is("asf_stream") || is("wmv")) {
        return {0.04, 24, 4096};  // padded data packets and the simple index
    }
    if (is("flv")) {
        return {0.0, 20, 1024};  // tag headers and back pointers
    }
    if (is("ogg") || is("ogv") || is("oga") || is("opus") || is("spx")) {
        return {0.01, 4, 1024};  // page headers and lacing
    }
    return {0.02, 16, 4096};
}

struct StreamCoded {
    int64_t bytes = 0;       // handed to the muxer
    int64_t packets = 0;     // handed to the muxer
    int64_t held = 0;        // packets the encoder holds and gives out at the cut
    int64_t held_bytes = 0;  // what they are likely to take
    int64_t step = 0;        // what one more frame may add
    bool known = true;       // false while held_bytes cannot be told yet
};

constexpr int64_t kFewPictures = 8;

int64_t Average(int64_t bytes, int64_t count) { return count > 0 ? bytes / count : 0; }

// How far the stream has taken the source, in seconds of output time: pictures
// handed to the encoder, samples in the encoder and its queue, packets copied.
double TakenSeconds(const TranscodeContext& ctx, const OutputStreamState& ost) {
    const AVCodecContext* enc = ost.encoder;
    if (ost.encoding_needed && enc->codec_type == AVMEDIA_TYPE_AUDIO && enc->sample_rate > 0) {
        const int64_t samples = ost.sync_opts + (ost.fifo ? av_audio_fifo_size(ost.fifo.get()) : 0);
        return static_cast<double>(samples) / enc->sample_rate;
    }
    return OutputTime(ctx, ost);
}

// Where a cut made now ends the piece, in seconds of output time: where the
// stream that has got furthest is, on a picture's end (a cut inside a picture's
// slot would have the next piece fill that slot again). The others catch up to
// it, so that the next piece starts where all of them end: a decoder holds
// pictures read ahead (one per frame thread) while the sound read beside them is
// taken already.
double CutSeconds(const TranscodeContext& ctx) {
    double taken = 0.0;
    const AVCodecContext* pictures = nullptr;
    for (const OutputStreamState& ost : ctx.output_streams) {
        taken = std::max(taken, TakenSeconds(ctx, ost));
        if (pictures == nullptr && ost.encoding_needed && ost.encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
            pictures = ost.encoder;
        }
    }
    if (pictures != nullptr && pictures->time_base.num > 0 && pictures->time_base.den > 0) {
        const double slot = av_q2d(pictures->time_base);
        taken = std::ceil(taken / slot - 1e-6) * slot;
    }
    return taken;
}

// Frames (video) or samples (audio) the stream takes on to reach the cut time.
int64_t CatchUp(const TranscodeContext& ctx, const OutputStreamState& ost, double cut) {
    if (!ost.encoding_needed) {
        return 0;
    }
    const double behind = std::max(0.0, cut - TakenSeconds(ctx, ost));
    const AVCodecContext* enc = ost.encoder;
    if (enc->codec_type == AVMEDIA_TYPE_AUDIO) {
        return std::llround(behind * enc->sample_rate);
    }
    if (enc->codec_type == AVMEDIA_TYPE_VIDEO && enc->time_base.num > 0) {
        return std::llround(std::ceil(behind / av_q2d(enc->time_base) - 1e-6));
    }
    return 0;
}

StreamCoded CodedOf(const TranscodeContext& ctx, const OutputStreamState& ost, double cut) {
    StreamCoded coded;
    coded.bytes = ost.muxed_bytes;
    coded.packets = ost.muxed_packets;
    if (!ost.encoding_needed) {
        coded.step = 2 * Average(ost.muxed_bytes, ost.muxed_packets);
        return coded;
    }
    const AVCodecContext* enc = ost.encoder;
    if (enc->codec_type == AVMEDIA_TYPE_AUDIO) {
        // Sound goes in and comes out in frames of different lengths: count samples.
        const int64_t held = std::max<int64_t>(0, ost.sync_opts - ost.encoded_samples) + CatchUp(ctx, ost, cut);
        coded.held_bytes = held * ost.muxed_bytes / std::max<int64_t>(1, ost.encoded_samples);
        coded.held = held * ost.muxed_packets / std::max<int64_t>(1, ost.encoded_samples);
        coded.known = held == 0 || ost.encoded_samples > 0;
        coded.step = 2 * Average(ost.muxed_bytes, ost.muxed_packets);
        return coded;
    }
    const int64_t held = std::max<int64_t>(0, ost.frame_number - ost.encoded_packets) + CatchUp(ctx, ost, cut);
    const AVCodecDescriptor* codec = avcodec_descriptor_get(enc->codec_id);
    if (enc->codec_type != AVMEDIA_TYPE_VIDEO || (codec != nullptr && (codec->props & AV_CODEC_PROP_INTRA_ONLY) != 0)) {
        const int64_t typical = Average(ost.muxed_bytes, ost.muxed_packets);
        coded.held = held;
        coded.held_bytes = held * typical;
        coded.known = held == 0 || ost.muxed_packets > 0;
        coded.step = 2 * typical;
        return coded;
    }
    // The held pictures are pictures between key frames, sized like the latest
    // of those once a few came out: the piece's opening key frame can be ten
    // times their size, and the first ones after it are larger than the rest.
    // The next picture may be a key frame: when one is due by the key frame
    // interval, when they come often, or when the piece is too young to tell.
    const int64_t between = ost.muxed_packets - ost.muxed_key_packets;
    const auto typical = static_cast<int64_t>(ost.recent_between);
    coded.held = held;
    coded.held_bytes = held * typical;
    coded.known = held == 0 || between >= std::min<int64_t>(held, kFewPictures);
    const bool key_due = enc->gop_size > 0 && ost.frame_number % enc->gop_size == 0;
    const bool key_may_follow = key_due || ost.muxed_key_packets > 1 || between < kFewPictures;
    coded.step = std::max(2 * typical, key_may_follow ? ost.muxed_key_largest : 0);
    return coded;
}

bool HeldFramesKnown(const TranscodeContext& ctx) {
    const double cut = CutSeconds(ctx);
    return std::all_of(ctx.output_streams.begin(), ctx.output_streams.end(),
                       [&ctx, cut](const OutputStreamState& ost) { return ost.file_index != 0 || CodedOf(ctx, ost, cut).known; });
}

}  // namespace

int64_t ProjectedPieceSize(const TranscodeContext& ctx) {
    if (ctx.output_files.empty()) {
        return 0;
    }
    const AVFormatContext* oc = ctx.output_files.front().container.get();
    const ContainerCost cost = CostOf(oc->oformat);
    const double cut = CutSeconds(ctx);
    int64_t coded_bytes = 0;
    int64_t packets = 0;
    for (const OutputStreamState& ost : ctx.output_streams) {
        if (ost.file_index != 0) {
            continue;
        }
        const StreamCoded coded = CodedOf(ctx, ost, cut);
        coded_bytes += coded.bytes + coded.held_bytes;
        packets += coded.packets + coded.held;
    }
    const auto container = static_cast<int64_t>(static_cast<double>(coded_bytes) * cost.share) +
                           packets * cost.per_packet + cost.trailer;
    const int64_t projected = ctx.header_bytes + coded_bytes + container;
    // A muxer that writes more than this model knows of still counts.
    const int64_t written = oc->pb != nullptr ? avio_tell(oc->pb) + cost.trailer : 0;
    return std::max(projected, written);
}

int64_t PieceSizeStep(const TranscodeContext& ctx) {
    const double cut = CutSeconds(ctx);
    int64_t step = 0;
    for (const OutputStreamState& ost : ctx.output_streams) {
        if (ost.file_index == 0) {
            step = std::max(step, CodedOf(ctx, ost, cut).step);
        }
    }
    return step;
}

int64_t PieceCutTime(const TranscodeContext& ctx) { return std::llround(CutSeconds(ctx) * av::kTimeBase); }

bool PieceSizeReached(const TranscodeContext& ctx) {
    if (ctx.limit_filesize <= 0 || ctx.output_files.empty()) {
        return false;
    }
    const AVFormatContext* oc = ctx.output_files.front().container.get();
    if (!HeldFramesKnown(ctx)) {
        // Only what is already written can end the piece.
        return oc->pb != nullptr && avio_tell(oc->pb) > ctx.limit_filesize;
    }
    return ProjectedPieceSize(ctx) + PieceSizeStep(ctx) > ctx.limit_filesize;
}

}  // namespace vidmill
