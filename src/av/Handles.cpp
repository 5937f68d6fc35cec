#include "av/Handles.h"

#include <cstring>

namespace vidmill::av {
namespace {

bool IsOpenSvtAv1Encoder(AVCodecContext* ctx) {
    return avcodec_is_open(ctx) != 0 && av_codec_is_encoder(ctx->codec) != 0 &&
           std::strcmp(ctx->codec->name, "libsvtav1") == 0;
}

// SVT-AV1 never answers the end of a stream that had no picture, so an encoder that
// got none is given one blank picture first; its packet is thrown away.
void SendBlankPicture(AVCodecContext* ctx) {
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) {
        return;
    }
    frame->width = ctx->width;
    frame->height = ctx->height;
    frame->format = ctx->pix_fmt;
    frame->pts = 0;
    if (av_frame_get_buffer(frame, 0) == 0) {
        for (int plane = 0; plane < AV_NUM_DATA_POINTERS && frame->buf[plane] != nullptr; ++plane) {
            std::memset(frame->buf[plane]->data, 0, frame->buf[plane]->size);
        }
        avcodec_send_frame(ctx, frame);
    }
    av_frame_free(&frame);
}

void EndAndDrain(AVCodecContext* ctx) {
    if (ctx->frame_number == 0) {
        SendBlankPicture(ctx);
    }
    if (avcodec_send_frame(ctx, nullptr) != 0) {
        return;
    }
    AVPacket* packet = av_packet_alloc();
    while (packet != nullptr && avcodec_receive_packet(ctx, packet) == 0) {
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
}

}  // namespace

void FreeCodecContext(AVCodecContext* ctx) {
    if (ctx != nullptr && IsOpenSvtAv1Encoder(ctx)) {
        EndAndDrain(ctx);
    }
    avcodec_free_context(&ctx);
}

}  // namespace vidmill::av
