#include "media/FirstFrameBitmap.h"

#include "av/AvError.h"
#include "av/CodecLock.h"
#include "media/BmpEncoding.h"
#include "av/PictureOrientation.h"
#include "media/MediaFile.h"
#include "media/PictureTurn.h"

#include <cstdio>
#include <memory>

namespace vidmill {
namespace {

// Packet reads (try-again answers included) before the search for a picture gives up.
constexpr int kMaxReads = 1000;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The stream's decoder, opened under the codec lock; null when there is none.
av::CodecContextPtr OpenDecoder(const AVStream& stream) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    av::CodecContextPtr decoder(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0) {
        return nullptr;
    }
    // Frame threads would hold the first picture back until several packets are in.
    decoder->thread_type = FF_THREAD_SLICE;
    if (av::OpenCodecContext(decoder.get(), codec, nullptr) < 0) {
        av::FreeCodecContext(decoder);
    }
    return decoder;
}

// The first picture the stream's packets decode to, reading at most kMaxReads packets;
// at the end of the input the decoder gives up the pictures it still holds.
av::FramePtr FirstPicture(AVFormatContext& container, int stream, AVCodecContext& decoder) {
    av::FramePtr picture = av::MakeFrame();
    av::PacketPtr packet = av::MakePacket();
    if (!picture || !packet) {
        return nullptr;
    }
    bool input_ended = false;
    for (int reads = 0; reads < kMaxReads; ++reads) {
        const int read = av_read_frame(&container, packet.get());
        if (read == av::ErrorFromErrno(EAGAIN)) {
            continue;
        }
        if (read < 0) {
            input_ended = true;
            break;
        }
        const bool ours = packet->stream_index == stream;
        const bool sent = ours && avcodec_send_packet(&decoder, packet.get()) >= 0;
        av_packet_unref(packet.get());
        if (sent && avcodec_receive_frame(&decoder, picture.get()) >= 0) {
            return picture;
        }
    }
    if (input_ended && avcodec_send_packet(&decoder, nullptr) >= 0 &&
        avcodec_receive_frame(&decoder, picture.get()) >= 0) {
        return picture;
    }
    return nullptr;
}

// The picture scaled to width x height in packed 24-bit B, G, R (bicubic luma, bilinear
// chroma).
av::FramePtr ToBgr(const AVFrame& picture, int width, int height) {
    av::SwsContextPtr scaler(sws_getContext(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
                                            width, height, AV_PIX_FMT_BGR24, SWS_BICUBLIN, nullptr, nullptr, nullptr));
    av::FramePtr bgr = scaler ? MakeBgrPicture(width, height) : nullptr;
    if (bgr) {
        sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, bgr->data, bgr->linesize);
    }
    return bgr;
}

bool WriteBytes(const std::string& target, const AVPacket& bytes) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(target.c_str(), "wb+"));
    return file && std::fwrite(bytes.data, 1, static_cast<size_t>(bytes.size), file.get()) ==
                       static_cast<size_t>(bytes.size);
}

}  // namespace

int WriteFirstFrameBitmap(const std::string& source, const std::string& target) {
    const av::InputFormatPtr container = OpenMediaFile(source);
    if (!container) {
        return -1;
    }
    int stream = -1;
    for (unsigned i = 0; i < container->nb_streams; ++i) {
        if (container->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            stream = static_cast<int>(i);
        }
    }
    if (stream < 0) {
        return -1;
    }
    const AVCodecParameters& video = *container->streams[stream]->codecpar;
    // Rows of whole 4-pixel groups in the picture as shown, scaled before it is turned.
    const av::PictureOrientation orientation = av::StreamOrientation(*container->streams[stream]);
    const bool swap = orientation.SwapsSides();
    const int shown_width = ((swap ? video.height : video.width) + 3) / 4 * 4;
    const int shown_height = swap ? video.width : video.height;
    const int width = swap ? shown_height : shown_width;
    const int height = swap ? shown_width : shown_height;
    av::CodecContextPtr decoder = OpenDecoder(*container->streams[stream]);
    if (!decoder || width <= 0 || height <= 0) {
        av::FreeCodecContext(decoder);
        return -1;
    }
    const av::FramePtr picture = FirstPicture(*container, stream, *decoder);
    av::FramePtr bgr = picture ? ToBgr(*picture, width, height) : nullptr;
    if (bgr && !orientation.Upright()) {
        bgr = TurnedPackedPicture(*bgr, orientation);
    }
    const av::PacketPtr bmp = bgr ? EncodeBmp(*bgr) : nullptr;
    av::FreeCodecContext(decoder);
    return bmp && WriteBytes(target, *bmp) ? 0 : -1;
}

}  // namespace vidmill
