#include "media/player/Snapshot.h"

#include "av/AvError.h"
#include "av/CodecLock.h"
#include "av/Handles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vidmill {
namespace {

// The picture as packed B, G, R at the same size; null when it cannot be converted.
av::FramePtr ToBgr(const AVFrame& picture) {
    av::SwsContextPtr scaler(sws_getContext(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
                                            picture.width, picture.height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr,
                                            nullptr, nullptr));
    if (!scaler) {
        std::fprintf(stderr, "Cannot initialize the conversion context\n");
        return nullptr;
    }
    av::FramePtr bgr = av::MakeFrame();
    if (!bgr) return nullptr;
    bgr->format = AV_PIX_FMT_BGR24;
    bgr->width = picture.width;
    bgr->height = picture.height;
    if (av_frame_get_buffer(bgr.get(), 0) < 0) return nullptr;
    sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, bgr->data, bgr->linesize);
    return bgr;
}

// The BMP file's bytes; an empty packet when the encoder fails.
av::PacketPtr EncodeBmp(const AVFrame& bgr) {
    av::PacketPtr packet = av::MakePacket();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_BMP);
    av::CodecContextPtr encoder(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    if (!encoder || !packet) return packet;
    encoder->width = bgr.width;
    encoder->height = bgr.height;
    encoder->pix_fmt = AV_PIX_FMT_BGR24;
    encoder->time_base = AVRational{1, 25};
    if (av::OpenCodecContext(encoder.get(), codec, nullptr) >= 0) {
        if (avcodec_send_frame(encoder.get(), &bgr) < 0 || avcodec_receive_packet(encoder.get(), packet.get()) < 0) {
            av_packet_unref(packet.get());
        }
    }
    av::FreeCodecContext(encoder);
    return packet;
}

}  // namespace

bool WriteSnapshot(const AVFrame& picture, const std::string& path) {
    const av::FramePtr bgr = ToBgr(picture);
    if (!bgr) return false;
    const av::PacketPtr bmp = EncodeBmp(*bgr);
    if (!bmp || bmp->size <= 0) {
        std::fprintf(stderr, "%s: could not encode the snapshot\n", path.c_str());
        return false;
    }
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bmp->data), bmp->size);
    file.close();
    if (!file) {
        std::fprintf(stderr, "%s: could not write the snapshot\n", path.c_str());
        std::error_code ignored;
        std::filesystem::remove(path, ignored);  // no half-written picture
        return false;
    }
    return true;
}

}  // namespace vidmill
