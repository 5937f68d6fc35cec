/*
 * Turns frames into encoded packets and carries them to the output container. EncodeAndWrite feeds
 * the encoder and drains it; each packet is moved to the stream's time base, shifted if the stream
 * began below 0, counted, and passed to WritePacket. From there Filter recurses through the
 * stream's bitstream filters, and Write corrects the decoding time and gives the packet to the
 * interleaving muxer. Counters, the time shift and the last muxed time live in OutputStreamState,
 * so packets of one stream must come in order. Failures go to AbortTranscode, and the code after
 * those calls relies on it not returning.
 */
#include "av/AvError.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/TranscodeStages.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Encoding a frame and writing packets: two-pass statistics, video
// statistics lines, bitstream filters and the interleaving writer.
namespace vidmill {
namespace {

void WriteVideoStats(TranscodeContext& ctx, ITranscodeHost& host, const OutputStreamState& ost,
                     const AVPacket* packet) {
    // Opened on the first line written, emptying an existing file, then kept open in ctx for later
    // packets.
    if (!ctx.vstats_file) {
        ctx.vstats_file.reset(std::fopen(ctx.vstats_filename.c_str(), "w"));
        if (!ctx.vstats_file) {
            AbortTranscode(ctx, host, std::string("fopen: ") + std::strerror(errno) + "\n");
        }
    }
    const AVCodecContext* enc = ost.encoder;
    size_t stats_size = 0;
    const uint8_t* stats = av_packet_get_side_data(packet, AV_PKT_DATA_QUALITY_STATS, &stats_size);
    int quality = 0;
    int picture_type = AV_PICTURE_TYPE_NONE;
    int64_t error = 0;
    if (stats != nullptr && stats_size >= 5) {
        // Bytes 0 to 3 hold the quality, lowest byte first: 118, 0, 0, 0 gives 118, printed as q=
        // 1.0 because FF_QP2LAMBDA is 118. The top byte is widened to unsigned so that shifting it
        // by 24 cannot overflow an int.
        quality = static_cast<int>(stats[0] | (stats[1] << 8) | (stats[2] << 16) | (static_cast<unsigned>(stats[3]) << 24));
        picture_type = stats[4];
        // The error fills bytes 8 to 15, hence the minimum of 16; memcpy avoids an unaligned read.
        if (stats_size >= 16 && (enc->flags & AV_CODEC_FLAG_PSNR) != 0) {
            std::memcpy(&error, stats + 8, sizeof(error));
        }
    }
    std::FILE* file = ctx.vstats_file.get();
    std::fprintf(file, "frame= %5d q= %2.1f ", static_cast<int>(ost.frame_number),
                 static_cast<double>(quality) / FF_QP2LAMBDA);
    if ((enc->flags & AV_CODEC_FLAG_PSNR) != 0) {
        // Squared error relative to the largest possible one: 100x100 pixels with an error of
        // 6502500 give a ratio of 0.01, so 20 dB. A zero or absent error prints 99, as log10(0)
        // has no finite value.
        const double pixels = static_cast<double>(enc->width) * enc->height * 255.0 * 255.0;
        const double ratio = static_cast<double>(error) / std::max(1.0, pixels);
        std::fprintf(file, "PSNR= %6.2f ", ratio > 0.0 ? -10.0 * std::log10(ratio) : 99.0);
    }
    std::fprintf(file, "f_size= %6d ", packet->size);
    // The floor keeps the average's division away from zero at the stream's start. ctx.video_size
    // already includes this packet.
    const double time = std::max(0.01, static_cast<double>(ost.sync_opts) * av_q2d(enc->time_base));
    const double frame_rate = 1.0 / std::max(1e-9, av_q2d(enc->time_base));
    const double bitrate = packet->size * 8.0 * frame_rate / 1000.0;
    const double average = static_cast<double>(ctx.video_size) * 8.0 / time / 1000.0;
    std::fprintf(file, "s_size= %8.0fkB time= %0.3f br= %7.1fkbits/s avg_br= %7.1fkbits/s ",
                 static_cast<double>(ctx.video_size) / 1024.0, time, bitrate, average);
    std::fprintf(file, "type= %c\n", av_get_picture_type_char(static_cast<AVPictureType>(picture_type)));
}

// A source whose times step back (a looped or spliced recording, a one-sample sound
// packet at a join) can give a packet no later than the one before it, which the
// muxer refuses, and the whole job with it: such a packet takes the first time after
// the last one instead.
void KeepDecodingTimesRising(const AVFormatContext* oc, OutputStreamState& ost, AVPacket* packet) {
    if ((oc->oformat->flags & AVFMT_NOTIMESTAMPS) != 0 || packet->dts == av::kNoPts) {
        return;
    }
    if (ost.last_muxed_dts != av::kNoPts) {
        // Strict muxers need a step of at least 1, others accept an equal time. After 100, a
        // strict muxer given dts 90 and pts 95 gets 101 for both; a pts of 120 would stay.
        const int64_t least = ost.last_muxed_dts + ((oc->oformat->flags & AVFMT_TS_NONSTRICT) != 0 ? 0 : 1);
        if (packet->dts < least) {
            // Every correction is counted, but only the first is reported.
            if (ost.dts_steps_back++ == 0) {
                PrintDiagnostic("Times in output stream %d step back (%" PRId64 " after %" PRId64
                                "); they are moved on\n",
                                ost.stream_index, packet->dts, ost.last_muxed_dts);
            }
            if (packet->pts != av::kNoPts && packet->pts >= packet->dts) {
                packet->pts = std::max(packet->pts, least);
            }
            packet->dts = least;
        }
    }
    // Keeps the corrected time, so the next packet is compared with what the muxer really
    // received.
    ost.last_muxed_dts = packet->dts;
}

void Write(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, AVPacket* packet) {
    AVFormatContext* oc = ctx.output_files[static_cast<size_t>(ost.file_index)].container.get();
    KeepDecodingTimesRising(oc, ost, packet);
    // The sizes and flags must be read before av_interleaved_write_frame, which takes over the
    // packet's data and leaves it blank.
    ost.muxed_bytes += packet->size;
    ++ost.muxed_packets;
    if ((packet->flags & AV_PKT_FLAG_KEY) != 0) {
        ost.muxed_key_bytes += packet->size;
        ++ost.muxed_key_packets;
        ost.muxed_key_largest = std::max<int64_t>(ost.muxed_key_largest, packet->size);
    } else {
        // The mean of the first 16, then of about the latest 16.
        const auto others = static_cast<double>(std::min<int64_t>(ost.muxed_packets - ost.muxed_key_packets, 16));
        // With sizes 1000 and then 2000 the mean goes 1000, 1500. The packet is already counted
        // above, so the divisor is at least 1.
        ost.recent_between += (packet->size - ost.recent_between) / others;
    }
    const int ret = av_interleaved_write_frame(oc, packet);
    if (ret < 0) {
        AbortTranscode(ctx, host, "av_interleaved_write_frame(): " + av::ErrorText(ret) + "\n");
    }
}

// Runs the packet through filters first..end of the chain, then writes it.
void Filter(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, size_t first, AVPacket* packet) {
    if (first >= ost.bsfs.size()) {
        Write(ctx, host, ost, packet);
        return;
    }
    AVBSFContext* bsf = ost.bsfs[first].get();
    auto fail = [&] {
        const char* codec = ost.stream_copy ? "copy" : (ost.encoder_codec != nullptr ? ost.encoder_codec->name : "?");
        AbortTranscode(ctx, host, std::string(bsf->filter->name) + " failed for stream " +
                                      std::to_string(ost.stream_index) + ", codec " + codec + "\n");
    };
    if (av_bsf_send_packet(bsf, packet) < 0) {
        fail();
    }
    // Sized for the whole chain before the reference below is taken: deeper calls then find it
    // large enough and cannot reallocate it under that reference.
    if (ost.bsf_packets.size() < ost.bsfs.size()) {
        ost.bsf_packets.resize(ost.bsfs.size());
    }
    av::PacketPtr& out = ost.bsf_packets[first];
    if (!out) {
        out = av::MakePacket();
    }
    while (true) {
        const int got = av_bsf_receive_packet(bsf, out.get());
        // EAGAIN means the filter wants more input, EOF that it has ended; one packet in may yield
        // none or several out.
        if (got == av::ErrorFromErrno(EAGAIN) || got == av::kErrorEof) {
            return;
        }
        if (got < 0) {
            fail();
        }
        out->stream_index = ost.stream_index;
        // The next stage takes over the data in out, leaving it blank for the next receive. Each
        // level has its own packet, so a deeper filter cannot overwrite this one.
        Filter(ctx, host, ost, first + 1, out.get());
    }
}

}  // namespace

// A format that cannot hold timestamps before 0 would move every stream later
// to make room for an encoder's priming (an audio encoder's first packet
// starts before 0), leaving the other streams with a gap at their start: the
// stream that primes starts at 0 instead, so all streams start together.
void StartAtZero(const TranscodeContext& ctx, OutputStreamState& ost, AVPacket* packet) {
    // Decided once, on the stream's first packet: a pts of -1024 sets a shift of 1024, so that
    // packet lands on 0 and one at 0 on 1024. Later packets use the same shift, which keeps their
    // spacing.
    if (!ost.ts_shift_known) {
        ost.ts_shift_known = true;
        const AVOutputFormat* format = ctx.output_files[static_cast<size_t>(ost.file_index)].container->oformat;
        if ((format->flags & (AVFMT_TS_NEGATIVE | AVFMT_NOTIMESTAMPS)) == 0 && packet->pts != av::kNoPts &&
            packet->pts < 0) {
            ost.ts_shift = -packet->pts;
        }
    }
    if (ost.ts_shift == 0) {
        return;
    }
    if (packet->pts != av::kNoPts) {
        packet->pts += ost.ts_shift;
    }
    if (packet->dts != av::kNoPts) {
        packet->dts += ost.ts_shift;
    }
}

void WritePacket(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, AVPacket* packet) {
    Filter(ctx, host, ost, 0, packet);
}

void EncodeAndWrite(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, AVFrame* frame) {
    AVCodecContext* enc = ost.encoder;
    const bool video = enc->codec_type == AVMEDIA_TYPE_VIDEO;
    const char* failure = video ? "Video encoding failed\n" : "Audio encoding failed\n";
    const int sent = avcodec_send_frame(enc, frame);
    // A null frame starts draining; EOF in reply means the encoder was already flushed, which is
    // harmless.
    if (sent < 0 && !(frame == nullptr && sent == av::kErrorEof)) {
        AbortTranscode(ctx, host, failure);
    }
    AVPacket* packet = ost.packet.get();
    while (true) {
        const int got = avcodec_receive_packet(enc, packet);
        if (got == av::ErrorFromErrno(EAGAIN) || got == av::kErrorEof) {
            return;
        }
        if (got < 0) {
            AbortTranscode(ctx, host, failure);
        }
        ++ost.encoded_packets;
        // Read before the rescale, while the duration is still in the encoder's time base.
        ost.encoded_samples += video ? 0 : packet->duration;
        av_packet_rescale_ts(packet, enc->time_base, ost.stream->time_base);
        // Must follow the rescale, since the shift is kept in the stream's time base.
        StartAtZero(ctx, ost, packet);
        packet->stream_index = ost.stream_index;
        if (video) {
            ctx.video_size += packet->size;
            if (!ctx.vstats_filename.empty()) {
                WriteVideoStats(ctx, host, ost, packet);
            }
        } else {
            ctx.audio_size += packet->size;
        }
        if (ost.pass_log && enc->stats_out != nullptr) {
            std::fputs(enc->stats_out, ost.pass_log.get());
        }
        // Comes last because writing consumes the packet, whose size the statistics above still
        // need.
        WritePacket(ctx, host, ost, packet);
    }
}

}  // namespace vidmill
