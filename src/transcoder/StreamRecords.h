#pragma once

#include "av/Handles.h"
#include "transcoder/ColourPlan.h"
#include "transcoder/PictureFilters.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The per-piece records of RunTranscode: one per input stream, one per output
// stream, one per input file. Built by the set-up, used by the loop, released
// at the end of the piece. Only the job's worker thread touches them.
namespace vidmill {

// Sample planes from av_samples_alloc_array_and_samples, grown on demand.
class SampleBuffer {
public:
    SampleBuffer() = default;
    SampleBuffer(SampleBuffer&& other) noexcept : data_(other.data_), capacity_(other.capacity_) {
        other.data_ = nullptr;
        other.capacity_ = 0;
    }
    SampleBuffer& operator=(SampleBuffer&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;
    ~SampleBuffer() { Release(); }

    // Room for samples samples; false when memory ran out.
    bool Reserve(int channels, int samples, AVSampleFormat format) {
        if (data_ != nullptr && samples <= capacity_) {
            return true;
        }
        Release();
        const int wanted = std::max(samples, 4096);
        if (av_samples_alloc_array_and_samples(&data_, nullptr, channels, wanted, format, 0) < 0) {
            data_ = nullptr;
            return false;
        }
        capacity_ = wanted;
        return true;
    }
    uint8_t** data() const { return data_; }
    int capacity() const { return capacity_; }

private:
    void Release() {
        if (data_ != nullptr) {
            av_freep(&data_[0]);
            av_freep(&data_);
        }
        capacity_ = 0;
    }
    uint8_t** data_ = nullptr;
    int capacity_ = 0;
};

struct InputStreamState {
    int file_index = 0;
    int stream_index = 0;
    AVStream* stream = nullptr;        // owned by the input container
    AVCodecContext* decoder = nullptr;  // owned by the InputFile's setup
    const AVCodec* decoder_codec = nullptr;
    bool discard = true;  // cleared when an output stream uses it
    bool decoding_needed = false;
    bool is_start = true;
    int64_t next_pts = 0;  // microseconds; kNoPts before the first packet
    int64_t pts = 0;       // microseconds
    // The last packet's decoding time and the one expected next (microseconds,
    // kNoPts before the first packet), to find discontinuities.
    int64_t last_dts = 0;
    int64_t next_dts = 0;
    int64_t frames_read = 1;
    double ts_scale = 0.0;
    std::vector<int> outputs;  // indices of the output streams it feeds
    int64_t first_time = 0;    // microseconds: its first packet's time; kNoPts before it

    // Reused for every decoded picture or audio buffer.
    av::FramePtr decoded;
    // Video: the turn its display matrix asks for, and whether the encoded
    // outputs keep the matrix instead.
    av::PictureOrientation orientation;
    bool keep_display_matrix = false;
    // Set up for the first encoded output: the filters, the colours, and the
    // size and format of the pictures that reach the outputs.
    bool pictures_planned = false;
    ColourPlan colours;
    int picture_width = 0, picture_height = 0;
    AVPixelFormat picture_format = AV_PIX_FMT_NONE;
    // Deinterlacing, turning, tone mapping and the subtitle overlay.
    PictureFilters filters;
};

struct OutputStreamState {
    int file_index = 0;
    int stream_index = 0;
    int source_index = 0;  // into the input stream records
    int sync_index = 0;
    AVStream* stream = nullptr;         // owned by the output container
    AVCodecContext* encoder = nullptr;  // owned by the OutputFile's setup
    const AVCodec* encoder_codec = nullptr;
    bool stream_copy = false;
    bool encoding_needed = false;
    int64_t frame_number = 0;  // packets written (copy) or frames encoded
    int64_t sync_opts = 0;     // video: output frame counter; audio: samples sent
    bool written_any = false;  // copy: the first packet was written
    double output_time = 0.0;  // seconds, for the input choice
    // The decoding time of the last packet handed to the muxer (stream time base).
    int64_t last_muxed_dts = AV_NOPTS_VALUE;
    int dts_steps_back = 0;  // packets moved on for it, for one message
    // What reached the muxer and what came out of the encoder, for a piece's size.
    int64_t muxed_bytes = 0;
    int64_t muxed_packets = 0;
    int64_t muxed_key_bytes = 0;  // of the key frames among them
    int64_t muxed_key_packets = 0;
    int64_t muxed_key_largest = 0;
    double recent_between = 0.0;  // running mean size of the latest others
    int64_t encoded_packets = 0;
    int64_t encoded_samples = 0;  // audio: the duration of those packets

    // Video: crop, pad and resampling.
    bool crop = false, pad = false, resample = false;
    int top_band = 0, bottom_band = 0, left_band = 0, right_band = 0;
    int pad_top = 0, pad_bottom = 0, pad_left = 0, pad_right = 0;
    // Crop bands as given at set-up, for rescaling after a size change.
    int orig_top = 0, orig_bottom = 0, orig_left = 0, orig_right = 0;
    av::SwsContextPtr scaler;  // re-made through sws_getCachedContext only on a change
    int scaler_src_width = 0, scaler_src_height = 0;
    AVPixelFormat scaler_src_format = AV_PIX_FMT_NONE;
    int scaler_flags = SWS_BICUBIC;
    av::FramePtr picture;  // output-size picture for padding or resampling
    std::vector<av::FramePtr> spare_pictures;  // while the encoder holds earlier ones
    av::FramePtr background;  // the pad colour over a whole output picture
    av::FramePtr view;     // the decoded picture seen through the crop bands
    av::FramePtr window;   // the output picture seen between the pad bands
    av::FramePtr scaled;   // the scaler's target where the window is not aligned for it
    // The last picture that reached the stream, as decoded: a constant-rate
    // output shows it until the next picture is due.
    av::FramePtr held;

    // Audio: conversion to the encoder's format and framing.
    av::SwrContextPtr resampler;
    bool resampler_ready = false;
    // The decoded sound the resampler (or the direct way into the FIFO) was
    // set up for; a decoder whose output changes needs a new one.
    AVSampleFormat resampler_in_format = AV_SAMPLE_FMT_NONE;
    int resampler_in_rate = 0;
    int resampler_in_channels = 0;
    uint64_t resampler_in_mask = 0;
    bool audio_resample = false;
    av::AudioFifoPtr fifo;
    av::FramePtr audio_frame;  // one encoder frame taken from the FIFO
    int audio_capacity = 0;   // samples audio_frame's buffer holds
    SampleBuffer converted;   // resampler output, grown to the largest call
    int64_t silence_left = 0;  // samples of sync silence still to insert
    // Samples that fit the piece's time limit; none are sent beyond it.
    int64_t sample_limit = std::numeric_limits<int64_t>::max();
    // Added to every packet's timestamps so that a stream whose encoder
    // primes before 0 starts at 0 in formats without negative timestamps.
    int64_t ts_shift = 0;
    bool ts_shift_known = false;
    bool drained = false;      // the encoder was asked for its last packets
    std::vector<av::PacketPtr> bsf_packets;  // one per filter of the chain
    std::vector<uint8_t> subtitle_buffer;

    // Bitstream filters in chain order.
    std::vector<av::BsfContextPtr> bsfs;

    // Two-pass statistics.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pass_log{nullptr, &std::fclose};
    std::unique_ptr<char, av::AvFreeDeleter> pass_stats;  // pass-2 statistics input

    av::PacketPtr packet;  // reused for every encoded packet
};

struct InputFileState {
    bool ended = false;
    bool momentarily_empty = false;
    int first_stream = 0;  // index of its first stream record
    int stream_count = 0;
};

}  // namespace vidmill
