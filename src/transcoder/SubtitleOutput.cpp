/*
 * Encodes a subtitle into a reusable buffer, copies the bytes into the shared copy_packet, stamps
 * it relative to the piece's start and hands it to WritePacket. SetUpStreams must have allocated
 * that packet first.
 */
#include "av/AvError.h"
#include "transcoder/TranscodeStages.h"

#include <cstring>

// The subtitle output step: encoding a decoded subtitle and writing it.
namespace vidmill {

void OutputSubtitle(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, InputStreamState& /*ist*/,
                    const AVSubtitle& subtitle) {
    constexpr int kBufferSize = 65536;
    if (subtitle.pts == av::kNoPts) {
        AbortTranscode(ctx, host, "Subtitle packets must have a pts\n");
    }
    if (ost.subtitle_buffer.empty()) {
        ost.subtitle_buffer.resize(kBufferSize);
    }
    AVCodecContext* enc = ost.encoder;
    const AVRational tb = ost.stream->time_base;
    // DVB subtitles are written twice: once to show them, once to clear them.
    const int passes = enc->codec_id == AV_CODEC_ID_DVB_SUBTITLE ? 2 : 1;
    for (int i = 0; i < passes; ++i) {
        // A shallow copy that still points at the caller's rectangles. Setting its count to 0
        // makes the second pass encode an empty picture, which clears the screen, and leaves the
        // caller's subtitle intact.
        AVSubtitle copy = subtitle;
        if (i == 1) {
            copy.num_rects = 0;
        }
        const int size = avcodec_encode_subtitle(enc, ost.subtitle_buffer.data(), kBufferSize, &copy);
        if (size < 0) {
            AbortTranscode(ctx, host, "Subtitle encoding failed\n");
        }
        AVPacket* packet = ctx.copy_packet.get();
        av_packet_unref(packet);
        if (av_new_packet(packet, size) < 0) {
            AbortTranscode(ctx, host, "Subtitle encoding failed\n");
        }
        std::memcpy(packet->data, ost.subtitle_buffer.data(), static_cast<size_t>(size));
        const int64_t display_ms = i == 0 ? subtitle.start_display_time : subtitle.end_display_time;
        // Subtitle times are in microseconds and display offsets in milliseconds. With a pts of
        // 10000000, a start time of 4000000 and display from 0 to 2000 ms, DVB packets fall at 6 s
        // and 8 s.
        const int64_t pts = subtitle.pts - ctx.start_time + display_ms * 1000;
        packet->pts = packet->dts = av_rescale_q(pts, av::kTimeBaseQ, tb);
        // With two passes the clearing packet marks the end, so only single packets carry a
        // duration.
        if (passes == 1) {
            packet->duration = av_rescale_q(
                static_cast<int64_t>(subtitle.end_display_time - subtitle.start_display_time) * 1000,
                av::kTimeBaseQ, tb);
        }
        packet->stream_index = ost.stream_index;
        ++ost.frame_number;
        ost.output_time = static_cast<double>(pts) / av::kTimeBase;
        WritePacket(ctx, host, ost, packet);
    }
}

}  // namespace vidmill
