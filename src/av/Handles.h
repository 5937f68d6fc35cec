#pragma once

#include "av/FFmpeg.h"

#include <memory>

// Owning handles for FFmpeg objects. Every handle the engine keeps is one of
// these, so releasing a job or an aborted request is a matter of letting them go.
namespace vidmill::av {

// An input container opened with avformat_open_input.
struct InputFormatDeleter {
    void operator()(AVFormatContext* ctx) const { avformat_close_input(&ctx); }
};
// An output container: closes its file (unless the format writes none) and
// frees the context with its streams and metadata.
struct OutputFormatDeleter {
    void operator()(AVFormatContext* ctx) const {
        if (ctx->oformat != nullptr && (ctx->oformat->flags & AVFMT_NOFILE) == 0) {
            avio_closep(&ctx->pb);
        }
        avformat_free_context(ctx);
    }
};
// A bare container context that was never opened (option defaults).
struct FormatContextDeleter {
    void operator()(AVFormatContext* ctx) const { avformat_free_context(ctx); }
};
// Frees a codec context. An open SVT-AV1 encoder waits at close for the end of its
// stream, so one that never got it (a request parsed but not run, a stopped job) is
// told the stream ended and drained first; otherwise its close never returns.
void FreeCodecContext(AVCodecContext* ctx);
struct CodecContextDeleter {
    void operator()(AVCodecContext* ctx) const { FreeCodecContext(ctx); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsContextDeleter {
    void operator()(SwsContext* ctx) const { sws_freeContext(ctx); }
};
struct SwrContextDeleter {
    void operator()(SwrContext* ctx) const { swr_free(&ctx); }
};
struct DictionaryDeleter {
    void operator()(AVDictionary* dict) const { av_dict_free(&dict); }
};
struct AudioFifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
struct BsfContextDeleter {
    void operator()(AVBSFContext* ctx) const { av_bsf_free(&ctx); }
};
// Memory from av_malloc and friends.
struct AvFreeDeleter {
    void operator()(void* ptr) const { av_free(ptr); }
};

using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatDeleter>;
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatDeleter>;
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextDeleter>;
using DictionaryPtr = std::unique_ptr<AVDictionary, DictionaryDeleter>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;
using BsfContextPtr = std::unique_ptr<AVBSFContext, BsfContextDeleter>;

inline FramePtr MakeFrame() { return FramePtr(av_frame_alloc()); }
inline PacketPtr MakePacket() { return PacketPtr(av_packet_alloc()); }

// A picture of the given size and format with its own buffers; null when the
// size or format cannot be allocated.
inline FramePtr MakePicture(int width, int height, AVPixelFormat format) {
    FramePtr picture = MakeFrame();
    if (!picture || width <= 0 || height <= 0) {
        return nullptr;
    }
    picture->width = width;
    picture->height = height;
    picture->format = format;
    if (av_frame_get_buffer(picture.get(), 0) < 0) {
        return nullptr;
    }
    return picture;
}

}  // namespace vidmill::av
