#pragma once

#include "av/Handles.h"
#include "av/PictureOrientation.h"

#include <atomic>
#include <thread>

namespace vidmill {

class CommandQueue;
class PacketQueue;
class PictureQueue;

// The video component of a playback: a thread that decodes the video queue and hands
// each picture, converted to YUV 4:2:0 at the video's coded size and stamped with its
// time and the turn that shows it upright, to the one-slot picture queue. Opened and closed on the demux thread.
class VideoDecoder {
public:
    VideoDecoder(PacketQueue& queue, PictureQueue& pictures, CommandQueue& commands, const std::atomic<bool>& paused,
                 const std::atomic<bool>& abort);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens the decoder and starts the thread.
    bool Open(AVStream* stream);
    // Aborts the queues, waits for the thread and closes the decoder.
    void Close();

private:
    void Run();
    // Sends one packet (null: drain at the end of the input) and queues what comes out;
    // false when the playback is aborted.
    bool Decode(const AVPacket* packet);
    // The video clock rule and the hand-over to the picture queue.
    bool QueuePicture(const AVFrame& frame, double pts);

    PacketQueue& queue_;
    PictureQueue& pictures_;
    CommandQueue& commands_;
    const std::atomic<bool>& paused_;
    const std::atomic<bool>& abort_;

    // Set by Open; then used by the video thread only.
    av::CodecContextPtr decoder_;
    av::FramePtr frame_;              // reused for every decoded picture
    AVRational time_base_{0, 1};      // of the stream's packets
    AVRational sample_aspect_{0, 1};  // the stream's, if it states one
    av::PictureOrientation orientation_;  // from the stream's display matrix
    double frame_duration_ = 0;  // seconds a picture lasts, from the stream's frame rate
    double video_clock_ = 0;     // time of the next picture
    bool restart_timing_ = true;  // the next picture is the first after opening or a seek
    av::SwsContextPtr scaler_;   // cached while sizes and formats stay
    std::thread thread_;
};

}  // namespace vidmill
