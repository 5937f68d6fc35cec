#pragma once

#include "av/Handles.h"
#include "media/player/SampleRing.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <vector>

namespace vidmill {

class AudioDeviceSlot;
class PacketQueue;

// The audio component of a playback: decodes the audio queue inside SDL's audio
// callback, converts to signed 16-bit samples (at most two channels), mixes them into
// the device at the process-wide volume unless muted, and keeps the audio clock, which
// is the clock the pictures follow. Opened and closed on the demux thread.
class AudioOutput {
public:
    static constexpr int kBufferBytes = 288000;
    static constexpr int kCallbackSamples = 1024;
    static constexpr int kSilenceBytes = 1024;

    AudioOutput(PacketQueue& queue, AudioDeviceSlot& device, const std::atomic<bool>& paused,
                const std::atomic<bool>& abort);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the decoder and the device and starts playing; false with a line on standard
    // error when the device cannot be opened.
    bool Open(AVStream* stream);
    // Aborts the queue, closes the device (its callback has then returned for good) and
    // the decoder.
    void Close();

    // Keeps the samples played for the waveform display.
    void SetShowWaveform(bool on) { show_waveform_ = on; }

    // Seconds: the time of the next sample handed to the device.
    double Clock() const { return device_clock_.load(); }
    // The device's format; fixed from Open on.
    int Channels() const { return channels_; }
    int SampleRate() const { return sample_rate_; }
    const SampleRing& Ring() const { return ring_; }

private:
    static void Callback(void* self, Uint8* stream, int length);
    void Fill(Uint8* stream, int length);
    // Decodes into buffer_; the byte count, or -1 when there is nothing to play.
    int Decode();
    int Convert(const AVFrame& frame);

    PacketQueue& queue_;
    AudioDeviceSlot& device_;
    const std::atomic<bool>& paused_;
    const std::atomic<bool>& abort_;

    // Set by Open before the device starts; then used by the callback only.
    av::CodecContextPtr decoder_;
    av::FramePtr frame_;
    AVRational time_base_{0, 1};
    int channels_ = 0;
    int sample_rate_ = 0;
    int bytes_per_second_ = 0;
    AVChannelLayout out_layout_{};
    av::SwrContextPtr converter_;
    AVSampleFormat converter_format_ = AV_SAMPLE_FMT_NONE;  // what converter_ was made for
    AVChannelLayout converter_layout_{};
    int converter_rate_ = 0;
    std::vector<int16_t> buffer_;  // converted samples, kBufferBytes
    int buffer_size_ = 0;          // bytes
    int buffer_index_ = 0;         // bytes already handed to the device
    double clock_ = 0;             // time at the end of buffer_

    std::atomic<bool> show_waveform_{false};  // demux thread writes, callback reads
    std::atomic<double> device_clock_{0};     // callback writes, player thread reads
    SampleRing ring_;
};

}  // namespace vidmill
