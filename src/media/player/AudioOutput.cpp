/*
 * Plays sound by being pulled: SDL's callback runs Fill, which asks Decode for a block whenever
 * buffer_ is used up; Decode takes packets from the queue and Convert writes 16-bit samples into
 * buffer_. Fill then mixes them into the device and derives the published clock from clock_, the
 * time at the buffer's end. Open sets the decoding fields without a lock, so it must finish them
 * before the device exists, and Close must stop the callback before it frees them.
 */
#include "media/player/AudioOutput.h"

#include "av/AvError.h"
#include "av/CodecLock.h"
#include "media/player/AudioDeviceSlot.h"
#include "media/player/PacketQueue.h"
#include "media/player/PlaybackDecoder.h"
#include "media/player/PlayerVolume.h"
#include "media/player/SdlRuntime.h"
#include "media/player/SystemClock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vidmill {

AudioOutput::AudioOutput(PacketQueue& queue, AudioDeviceSlot& device, const std::atomic<bool>& paused,
                         const std::atomic<bool>& abort)
    : queue_(queue), device_(device), paused_(paused), abort_(abort) {}

AudioOutput::~AudioOutput() {
    Close();
    // The layouts go after Close, when the callback that converts with them can no longer run.
    av_channel_layout_uninit(&out_layout_);
    av_channel_layout_uninit(&converter_layout_);
}

bool AudioOutput::Open(AVStream* stream) {
    decoder_ = OpenPlaybackDecoder(stream);
    if (!decoder_ || decoder_->sample_rate <= 0) {
        av::FreeCodecContext(decoder_);
        return false;
    }
    const int stream_channels = decoder_->ch_layout.nb_channels;
    // Streams with more than two channels are converted to stereo, and an unknown count is taken
    // as stereo. At 48000 Hz in stereo, bytes_per_second_ becomes 2 * 2 * 48000 = 192000.
    channels_ = stream_channels > 0 ? std::min(stream_channels, 2) : 2;
    sample_rate_ = decoder_->sample_rate;
    bytes_per_second_ = channels_ * 2 * sample_rate_;
    av_channel_layout_default(&out_layout_, channels_);
    time_base_ = stream->time_base;
    frame_ = av::MakeFrame();
    // kBufferBytes counts bytes while the vector holds 16-bit samples, hence the half.
    buffer_.assign(kBufferBytes / 2, 0);

    SDL_AudioSpec wanted{};
    wanted.freq = sample_rate_;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels_);
    wanted.silence = 0;
    wanted.samples = kCallbackSamples;
    wanted.callback = &AudioOutput::Callback;
    wanted.userdata = this;
    const SDL_AudioDeviceID device = OpenSdlAudio(wanted);
    // When Set refuses the device it has already closed it, so only the decoder is left to free
    // here.
    if (device == 0 || !device_.Set(device)) {
        av::FreeCodecContext(decoder_);
        return false;
    }
    return true;
}

void AudioOutput::Close() {
    // The order matters: the aborted queue gives a running callback nothing more to decode,
    // closing the device waits for that callback to return, and only then may the decoder and
    // converter it uses be freed.
    queue_.Abort();
    device_.Close();
    av::FreeCodecContext(decoder_);
    converter_.reset();
}

void AudioOutput::Callback(void* self, Uint8* stream, int length) {
    static_cast<AudioOutput*>(self)->Fill(stream, length);
}

void AudioOutput::Fill(Uint8* stream, int length) {
    // Taken before any decoding, so the ring gets the time at which the callback began.
    const int64_t now = NowUs();
    auto* bytes = reinterpret_cast<Uint8*>(buffer_.data());
    while (length > 0) {
        // A block seldom matches the length SDL asks for; what is left of it stays in buffer_ for
        // the next callback.
        if (buffer_index_ >= buffer_size_) {
            const int size = Decode();
            if (size < 0) {
                // Paused, aborted or out of packets: a short run of zeros feeds the device, and
                // clock_ is not advanced for it.
                std::memset(bytes, 0, kSilenceBytes);
                buffer_size_ = kSilenceBytes;
            } else {
                if (show_waveform_) ring_.Append(buffer_.data(), size / 2);
                buffer_size_ = size;
            }
            buffer_index_ = 0;
        }
        const int run = std::min(buffer_size_ - buffer_index_, length);
        // SDL's mixer adds to what the destination holds, so it is cleared first. When muted, the
        // zeros are what plays, while the buffer is still used up and the clock runs on.
        std::memset(stream, 0, static_cast<size_t>(run));
        if (!IsMuted()) {
            SDL_MixAudioFormat(stream, bytes + buffer_index_, AUDIO_S16SYS, static_cast<Uint32>(run), MixVolume());
        }
        stream += run;
        length -= run;
        buffer_index_ += run;
    }
    const int unplayed = buffer_size_ - buffer_index_;
    // Takes off the part of buffer_ not handed over yet: with clock_ at 5.0 s, 19200 bytes
    // unplayed and 192000 bytes a second, the device clock is 4.9 s.
    device_clock_ = clock_ - static_cast<double>(unplayed) / bytes_per_second_;
    ring_.SetPlayback(unplayed, now);
}

int AudioOutput::Decode() {
    while (!paused_ && !abort_) {
        // Frames the decoder already holds are taken out before it is fed again, since one packet
        // may yield several.
        if (avcodec_receive_frame(decoder_.get(), frame_.get()) >= 0) {
            const int size = Convert(*frame_);
            // A timestamp sets clock_ to the frame's start; a frame without one carries on from
            // the end of the last. Adding the block's duration below moves clock_ to the block's
            // end.
            if (frame_->pts != av::kNoPts) clock_ = static_cast<double>(frame_->pts) * av_q2d(time_base_);
            av_frame_unref(frame_.get());
            if (size <= 0) continue;
            clock_ += static_cast<double>(size) / bytes_per_second_;
            return size;
        }
        PacketQueue::Entry entry;
        // Does not block: waiting for packets here would stall SDL's callback.
        if (!queue_.Get(entry, false)) return -1;
        if (entry.kind == PacketQueue::Kind::kFlush) {
            avcodec_flush_buffers(decoder_.get());
        } else if (entry.kind == PacketQueue::Kind::kPacket) {
            // A packet the decoder refuses is dropped.
            avcodec_send_packet(decoder_.get(), entry.packet.get());
        }
    }
    return -1;
}

// Converts into the start of buffer_, overwriting the last block, and returns the bytes written or
// -1. The converter is kept until the input's format, rate or channel layout changes.
int AudioOutput::Convert(const AVFrame& frame) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    AVChannelLayout layout{};
    // Such a layout carries only a channel count, so the default layout for that count stands in.
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&layout, frame.ch_layout.nb_channels);
    } else {
        av_channel_layout_copy(&layout, &frame.ch_layout);
    }
    const bool same = converter_ && format == converter_format_ && frame.sample_rate == converter_rate_ &&
                      av_channel_layout_compare(&layout, &converter_layout_) == 0;
    if (!same) {
        SwrContext* made = nullptr;
        if (swr_alloc_set_opts2(&made, &out_layout_, AV_SAMPLE_FMT_S16, sample_rate_, &layout, format,
                                frame.sample_rate, 0, nullptr) < 0 ||
            swr_init(made) < 0) {
            swr_free(&made);
            av_channel_layout_uninit(&layout);
            converter_.reset();
            std::fprintf(stderr, "Cannot convert %s sample format to %s sample format\n",
                         av_get_sample_fmt_name(format), av_get_sample_fmt_name(AV_SAMPLE_FMT_S16));
            return -1;
        }
        converter_.reset(made);
        converter_format_ = format;
        converter_rate_ = frame.sample_rate;
        av_channel_layout_uninit(&converter_layout_);
        // The layout's ownership moves to converter_layout_, so it is not released on this path.
        converter_layout_ = layout;
    } else {
        av_channel_layout_uninit(&layout);
    }
    auto* out = reinterpret_cast<uint8_t*>(buffer_.data());
    // swr_convert counts samples per channel: in stereo, 288000 / 4 = 72000.
    const int capacity = kBufferBytes / (channels_ * 2);
    const int converted = swr_convert(converter_.get(), &out, capacity,
                                      const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (converted < 0) {
        std::fprintf(stderr, "av_audio_convert() failed\n");
        return -1;
    }
    return converted * channels_ * 2;
}

}  // namespace vidmill
