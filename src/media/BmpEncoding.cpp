/*
 * Encodes a single picture as a BMP file in memory, with an encoder opened for that one call, and
 * allocates pictures in the pixel format it takes.
 */
#include "media/BmpEncoding.h"

#include "av/CodecLock.h"

namespace vidmill {

av::PacketPtr EncodeBmp(const AVFrame& bgr) {
    av::PacketPtr packet = av::MakePacket();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_BMP);
    av::CodecContextPtr encoder(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    if (!encoder || !packet) {
        return nullptr;
    }
    encoder->width = bgr.width;
    encoder->height = bgr.height;
    encoder->pix_fmt = AV_PIX_FMT_BGR24;
    // A video encoder does not open without a time base; the value has no effect on a still
    // picture.
    encoder->time_base = AVRational{1, 25};
    bool encoded = false;
    if (av::OpenCodecContext(encoder.get(), codec, nullptr) >= 0) {
        encoded = avcodec_send_frame(encoder.get(), &bgr) >= 0 && avcodec_receive_packet(encoder.get(), packet.get()) >= 0 &&
                  packet->size > 0;
    }
    av::FreeCodecContext(encoder);
    return encoded ? std::move(packet) : nullptr;
}

av::FramePtr MakeBgrPicture(int width, int height) { return av::MakePicture(width, height, AV_PIX_FMT_BGR24); }

}  // namespace vidmill
