#include "av/AvError.h"
#include "transcoder/PieceSize.h"
#include "transcoder/TranscodeStages.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

// The audio output step: conversion to the encoder's sample format, rate and
// channels, audio synchronisation, and framing through the stream's FIFO.
namespace vidmill {
namespace {

// Sync silence and samples together stay within what 131072 bytes of 16-bit
// stereo hold; the rest of a gap follows on later calls.
constexpr int64_t kMaxSilence = 32768;

uint64_t ChannelMask(const AVChannelLayout& layout) {
    return layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
}

bool SetUpFor(const OutputStreamState& ost, const AVFrame* in) {
    return ost.resampler_ready && in->format == ost.resampler_in_format && in->sample_rate == ost.resampler_in_rate &&
           in->ch_layout.nb_channels == ost.resampler_in_channels &&
           ChannelMask(in->ch_layout) == ost.resampler_in_mask;
}

void MakeResampler(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, AVFrame* in) {
    AVCodecContext* enc = ost.encoder;
    const auto in_format = static_cast<AVSampleFormat>(in->format);
    ost.resampler.reset();
    ost.resampler_in_format = in_format;
    ost.resampler_in_rate = in->sample_rate;
    ost.resampler_in_channels = in->ch_layout.nb_channels;
    ost.resampler_in_mask = ChannelMask(in->ch_layout);
    const bool resample = ost.audio_resample || in->ch_layout.nb_channels != enc->ch_layout.nb_channels ||
                          in->sample_rate != enc->sample_rate;
    const bool convert = resample || in_format != enc->sample_fmt ||
                         av_channel_layout_compare(&in->ch_layout, &enc->ch_layout) != 0;
    ost.resampler_ready = true;
    if (!convert) {
        return;  // samples go straight into the FIFO
    }
    SwrContext* swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &enc->ch_layout, enc->sample_fmt, enc->sample_rate, &in->ch_layout, in_format,
                            in->sample_rate, 0, nullptr) >= 0) {
        ost.resampler.reset(swr);
        // Mixing channels down uses the same levels whatever the encoder's sample
        // format: the libraries would scale the mix down (by 7.7 dB from 5.1) for
        // integer formats only. 1000 is the option's highest value: no scaling.
        av_opt_set_double(swr, "rematrix_maxval", 1000.0, 0);
        if (resample) {
            av_opt_set_int(swr, "filter_size", 16, 0);
            av_opt_set_int(swr, "phase_shift", 10, 0);
            av_opt_set_int(swr, "linear_interp", 0, 0);
            av_opt_set_double(swr, "cutoff", 0.8, 0);
        }
    }
    if (!ost.resampler || swr_init(ost.resampler.get()) < 0) {
        ost.resampler.reset();
        if (resample) {
            AbortTranscode(ctx, host, "Can not resample " + std::to_string(in->ch_layout.nb_channels) + " channels @ " +
                                          std::to_string(in->sample_rate) + " Hz to " +
                                          std::to_string(enc->ch_layout.nb_channels) + " channels @ " +
                                          std::to_string(enc->sample_rate) + " Hz\n");
        }
        const char* from = av_get_sample_fmt_name(in_format);
        const char* to = av_get_sample_fmt_name(enc->sample_fmt);
        AbortTranscode(ctx, host, std::string("Cannot convert ") + (from != nullptr ? from : "none") +
                                      " sample format to " + (to != nullptr ? to : "none") + " sample format\n");
    }
}

// Appends samples to the FIFO; those beyond the piece's time limit are left out.
void AppendToFifo(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, uint8_t* const* data,
                  int samples) {
    // Without a limit (the largest value) there is always room; sync_opts may be below
    // zero when the sound starts before the output's zero.
    int64_t room = samples;
    if (ost.sample_limit != std::numeric_limits<int64_t>::max()) {
        room = ost.sample_limit - ost.sync_opts - av_audio_fifo_size(ost.fifo.get());
    }
    samples = static_cast<int>(std::clamp<int64_t>(room, 0, samples));
    if (samples > 0 && av_audio_fifo_write(ost.fifo.get(), reinterpret_cast<void**>(const_cast<uint8_t**>(data)), samples) < samples) {
        AbortTranscode(ctx, host, "av_fifo_realloc2() failed\n");
    }
}

// Converts samples (null: flush the resampler) and appends them to the FIFO.
void Convert(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, const uint8_t* const* data,
             int samples) {
    if (!ost.resampler) {
        if (data != nullptr) {
            AppendToFifo(ctx, host, ost, const_cast<uint8_t* const*>(data), samples);
        }
        return;
    }
    AVCodecContext* enc = ost.encoder;
    const int room = swr_get_out_samples(ost.resampler.get(), samples);
    if (room < 0 || !ost.converted.Reserve(enc->ch_layout.nb_channels, room, enc->sample_fmt)) {
        AbortTranscode(ctx, host, "av_audio_convert() failed\n");
    }
    const int got = swr_convert(ost.resampler.get(), ost.converted.data(), ost.converted.capacity(),
                                const_cast<const uint8_t**>(data), data != nullptr ? samples : 0);
    if (got < 0) {
        AbortTranscode(ctx, host, "av_audio_convert() failed\n");
    }
    AppendToFifo(ctx, host, ost, ost.converted.data(), got);
}

void InsertSilence(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, int64_t samples) {
    AVCodecContext* enc = ost.encoder;
    const int count = static_cast<int>(std::min(samples, kMaxSilence));
    if (!ost.converted.Reserve(enc->ch_layout.nb_channels, count, enc->sample_fmt)) {
        AbortTranscode(ctx, host, "av_fifo_realloc2() failed\n");
    }
    av_samples_set_silence(ost.converted.data(), 0, count, enc->ch_layout.nb_channels, enc->sample_fmt);
    AppendToFifo(ctx, host, ost, ost.converted.data(), count);
    ost.silence_left = samples - count;
}

// Gives the stream's frame a writable buffer for count samples.
AVFrame* FrameFor(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, int count) {
    AVFrame* frame = ost.audio_frame.get();
    AVCodecContext* enc = ost.encoder;
    if (frame->buf[0] == nullptr || count > ost.audio_capacity || av_frame_is_writable(frame) == 0) {
        av_frame_unref(frame);
        frame->format = enc->sample_fmt;
        frame->sample_rate = enc->sample_rate;
        frame->nb_samples = std::max({count, enc->frame_size, ost.audio_capacity});
        if (av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0) {
            AbortTranscode(ctx, host, "Audio encoding failed\n");
        }
        ost.audio_capacity = frame->nb_samples;
    }
    frame->nb_samples = count;
    return frame;
}

void EncodeFromFifo(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, bool last) {
    AVCodecContext* enc = ost.encoder;
    const bool whole_buffer = enc->frame_size <= 1 ||
                              (enc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    while (true) {
        const int waiting = av_audio_fifo_size(ost.fifo.get());
        int count = whole_buffer ? waiting : enc->frame_size;
        if (waiting <= 0 || (waiting < count && !last)) {
            return;
        }
        count = std::min(count, waiting);  // a short last frame; the library pads it when it must
        if (last && ost.sample_limit != std::numeric_limits<int64_t>::max()) {
            // A piece whose end was brought forward (a size cut, -shortest) ends its
            // sound there too: what lies beyond waits in the queue and goes with it.
            count = static_cast<int>(std::min<int64_t>(count, ost.sample_limit - ost.sync_opts));
            if (count <= 0) {
                return;
            }
        }
        AVFrame* frame = FrameFor(ctx, host, ost, count);
        if (av_audio_fifo_read(ost.fifo.get(), reinterpret_cast<void**>(frame->data), count) < count) {
            AbortTranscode(ctx, host, "Audio encoding failed\n");
        }
        frame->pts = ost.sync_opts;
        EncodeAndWrite(ctx, host, ost, frame);
        ost.sync_opts += count;
        ++ost.frame_number;
    }
}

}  // namespace

void OutputAudio(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, InputStreamState& ist,
                 AVFrame* samples, int lead) {
    if (ost.drained || ost.frame_number >= ctx.max_audio_frames) {
        return;
    }
    if (!SetUpFor(ost, samples)) {
        if (ost.resampler_ready) {
            // The decoder's sound changed (format, rate or channels): what
            // the old resampler holds goes out before a new one takes over.
            Convert(ctx, host, ost, nullptr, 0);
        }
        MakeResampler(ctx, host, ost, samples);
    }
    AVCodecContext* enc = ost.encoder;
    // The time of the first sample passed on.
    const double source_time = static_cast<double>(ist.pts - ctx.start_time) / av::kTimeBase +
                               (samples->sample_rate > 0 ? static_cast<double>(lead) / samples->sample_rate : 0.0);
    if (source_time * enc->sample_rate >= static_cast<double>(ost.sample_limit)) {
        return;  // beyond the piece's time limit: the samples waiting keep their place
    }
    const int64_t waiting = av_audio_fifo_size(ost.fifo.get());
    int skip = lead;
    if (ctx.audio_sync_method != 0) {
        const double delta = source_time * enc->sample_rate - static_cast<double>(ost.sync_opts + waiting);
        if (ost.silence_left > 0) {
            InsertSilence(ctx, host, ost, ost.silence_left);
        } else if (std::fabs(delta) > 50.0) {
            if (ist.is_start || std::fabs(delta) > ctx.audio_drift_threshold * static_cast<float>(enc->sample_rate)) {
                if (delta < 0) {
                    skip = lead + static_cast<int>(std::min<double>(-delta, samples->nb_samples - lead));
                } else {
                    InsertSilence(ctx, host, ost, static_cast<int64_t>(delta));
                }
            } else if (ctx.audio_sync_method > 1 && ost.resampler) {
                const int comp = static_cast<int>(std::clamp<double>(delta, -ctx.audio_sync_method,
                                                                     ctx.audio_sync_method));
                swr_set_compensation(ost.resampler.get(), comp, enc->sample_rate);
            }
        }
        if (ost.silence_left == 0) {
            ist.is_start = false;
        }
    } else {
        const bool first = ost.frame_number == 0 && ost.sync_opts == 0 && waiting == 0;
        const double lead_in = first ? LeadIn(ctx, ost.file_index) : 0.0;
        if (first && source_time > lead_in) {
            // Sound that starts after the picture: silence before it keeps it in
            // place in every container, also those without timestamps (AVI). It
            // stops early at the piece's frame and size limits.
            int64_t gap = std::llround((source_time - lead_in) * enc->sample_rate);
            while (gap > 0 && ost.frame_number < ctx.max_audio_frames && !PieceSizeReached(ctx)) {
                InsertSilence(ctx, host, ost, gap);
                gap = ost.silence_left;
                EncodeFromFifo(ctx, host, ost, false);
            }
        }
        ost.sync_opts = std::llround(source_time * enc->sample_rate) - av_audio_fifo_size(ost.fifo.get());
        ist.is_start = false;
    }
    if (skip < samples->nb_samples) {
        const auto format = static_cast<AVSampleFormat>(samples->format);
        const bool planar = av_sample_fmt_is_planar(format) != 0;
        const int channels = samples->ch_layout.nb_channels;
        const int step = av_get_bytes_per_sample(format) * (planar ? 1 : channels);
        std::vector<uint8_t*> planes(static_cast<size_t>(planar ? channels : 1));
        for (size_t p = 0; p < planes.size(); ++p) {
            planes[p] = samples->extended_data[p] + static_cast<ptrdiff_t>(skip) * step;
        }
        Convert(ctx, host, ost, planes.data(), samples->nb_samples - skip);
    }
    EncodeFromFifo(ctx, host, ost, false);
}

void DrainEncoder(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost) {
    if (ost.drained || !ost.encoding_needed) {
        return;
    }
    AVCodecContext* enc = ost.encoder;
    if (enc->codec_type == AVMEDIA_TYPE_AUDIO) {
        if (ost.resampler) {
            Convert(ctx, host, ost, nullptr, 0);
        }
        if (ost.fifo) {
            EncodeFromFifo(ctx, host, ost, true);
        }
    } else if (enc->codec_type != AVMEDIA_TYPE_VIDEO) {
        return;  // subtitle encoders hold nothing back
    }
    ost.drained = true;
    EncodeAndWrite(ctx, host, ost, nullptr);
}

}  // namespace vidmill
