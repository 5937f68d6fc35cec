#include "media/player/VideoDecoder.h"

#include "av/AvError.h"
#include "av/CodecLock.h"
#include "media/player/CommandQueue.h"
#include "media/player/PacketQueue.h"
#include "media/player/PictureQueue.h"
#include "media/player/PlaybackDecoder.h"

#include <chrono>
#include <cstdio>

namespace vidmill {

VideoDecoder::VideoDecoder(PacketQueue& queue, PictureQueue& pictures, CommandQueue& commands,
                           const std::atomic<bool>& paused, const std::atomic<bool>& abort)
    : queue_(queue), pictures_(pictures), commands_(commands), paused_(paused), abort_(abort) {}

VideoDecoder::~VideoDecoder() { Close(); }

bool VideoDecoder::Open(AVStream* stream) {
    decoder_ = OpenPlaybackDecoder(stream);
    frame_ = av::MakeFrame();
    if (!decoder_ || !frame_) {
        av::FreeCodecContext(decoder_);
        return false;
    }
    time_base_ = stream->time_base;
    sample_aspect_ = stream->sample_aspect_ratio;
    orientation_ = av::StreamOrientation(*stream);
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    frame_duration_ = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0;
    try {
        thread_ = std::thread(&VideoDecoder::Run, this);
    } catch (const std::system_error&) {
        av::FreeCodecContext(decoder_);
        return false;
    }
    return true;
}

void VideoDecoder::Close() {
    queue_.Abort();
    pictures_.Abort();
    if (thread_.joinable()) thread_.join();
    av::FreeCodecContext(decoder_);
}

void VideoDecoder::Run() {
    while (!abort_) {
        while (paused_ && !abort_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PacketQueue::Entry entry;
        if (!queue_.Get(entry, true)) break;
        switch (entry.kind) {
        case PacketQueue::Kind::kFlush:
            avcodec_flush_buffers(decoder_.get());
            restart_timing_ = true;
            break;
        case PacketQueue::Kind::kEnd:
            // Give out the pictures the decoder holds back, then accept packets again so
            // that a seek back plays on.
            if (!Decode(nullptr)) return;
            avcodec_flush_buffers(decoder_.get());
            queue_.MarkEndHandled();
            break;
        case PacketQueue::Kind::kPacket:
            if (!Decode(entry.packet.get())) return;
            break;
        }
    }
}

bool VideoDecoder::Decode(const AVPacket* packet) {
    // A packet the decoder refuses is dropped.
    if (avcodec_send_packet(decoder_.get(), packet) < 0) return true;
    AVFrame* frame = frame_.get();
    while (avcodec_receive_frame(decoder_.get(), frame) >= 0) {
        // A picture's time is the decoding time stamp of the packet that completed it;
        // the decoder's reordered stamp only when that packet had none.
        int64_t stamp = frame->pkt_dts != av::kNoPts ? frame->pkt_dts : frame->pts;
        if (stamp == av::kNoPts) stamp = 0;
        const double pts = static_cast<double>(stamp) * av_q2d(time_base_);
        const bool queued = QueuePicture(*frame, pts);
        av_frame_unref(frame);
        if (!queued) return false;
    }
    return true;
}

bool VideoDecoder::QueuePicture(const AVFrame& frame, double pts) {
    // A picture without a time takes the video clock's; the clock then moves on by the
    // picture's duration (longer for repeated fields).
    if (pts != 0) {
        video_clock_ = pts;
    } else {
        pts = video_clock_;
    }
    video_clock_ += frame_duration_ * (1 + frame.repeat_pict * 0.5);

    if (!pictures_.WaitForRoom()) return false;
    if (pictures_.NeedsOverlay(frame.width, frame.height)) {
        pictures_.RequestOverlay(frame.width, frame.height);
        commands_.Post({PlayerCommandCode::kAllocatePicture, 0, {}});
        if (!pictures_.WaitForOverlay()) return false;
    }
    QueuedPicture& slot = pictures_.Slot();
    if (!slot.overlay) return true;  // no memory for the picture: skip it

    scaler_.reset(sws_getCachedContext(scaler_.release(), frame.width, frame.height,
                                       static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                                       AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) {
        std::fprintf(stderr, "Cannot initialize the conversion context\n");
        return true;  // the picture is skipped; playback goes on
    }
    sws_scale(scaler_.get(), frame.data, frame.linesize, 0, frame.height, slot.overlay->data, slot.overlay->linesize);
    slot.pts = pts;
    slot.sample_aspect = sample_aspect_.num > 0 ? sample_aspect_ : frame.sample_aspect_ratio;
    slot.orientation = orientation_;
    slot.restart_timing = restart_timing_;
    restart_timing_ = false;
    pictures_.MarkFull();
    return true;
}

}  // namespace vidmill
