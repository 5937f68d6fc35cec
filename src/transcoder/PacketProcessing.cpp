#include "av/AvError.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/TranscodeStages.h"

#include <algorithm>
#include <cstdio>

// Processing one packet of an input stream: decoding, pre-processing of
// pictures, volume, the start-time cut, and handing the result to the output
// streams it feeds (or copying the packet to them).
namespace vidmill {
namespace {

int64_t ToMicros(int64_t ts, AVRational tb) { return av_rescale_q(ts, tb, av::kTimeBaseQ); }

template <typename T, typename Wide>
void ScaleSamples(uint8_t* data, size_t count, int volume, Wide low, Wide high) {
    T* samples = reinterpret_cast<T*>(data);
    for (size_t i = 0; i < count; ++i) {
        const Wide v = (static_cast<Wide>(samples[i]) * volume + 128) >> 8;
        samples[i] = static_cast<T>(std::clamp(v, low, high));
    }
}

template <typename T>
void ScaleFloats(uint8_t* data, size_t count, int volume) {
    T* samples = reinterpret_cast<T*>(data);
    const T factor = static_cast<T>(volume) / static_cast<T>(256);
    for (size_t i = 0; i < count; ++i) {
        samples[i] = std::clamp(samples[i] * factor, static_cast<T>(-1), static_cast<T>(1));
    }
}

// Scales decoded samples by volume / 256 and clamps them to the format's range.
void ApplyVolume(AVFrame* frame, int volume) {
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int channels = frame->ch_layout.nb_channels;
    const int planes = planar ? channels : 1;
    const size_t count = static_cast<size_t>(frame->nb_samples) * static_cast<size_t>(planar ? 1 : channels);
    for (int p = 0; p < planes; ++p) {
        uint8_t* data = frame->extended_data[p];
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_S16:
            ScaleSamples<int16_t, int32_t>(data, count, volume, -32768, 32767);
            break;
        case AV_SAMPLE_FMT_S32:
            ScaleSamples<int32_t, int64_t>(data, count, volume, INT32_MIN, INT32_MAX);
            break;
        case AV_SAMPLE_FMT_FLT:
            ScaleFloats<float>(data, count, volume);
            break;
        case AV_SAMPLE_FMT_DBL:
            ScaleFloats<double>(data, count, volume);
            break;
        case AV_SAMPLE_FMT_U8: {
            for (size_t i = 0; i < count; ++i) {
                const int v = ((static_cast<int>(data[i]) - 128) * volume + 128) >> 8;
                data[i] = static_cast<uint8_t>(std::clamp(v, -128, 127) + 128);
            }
            break;
        }
        default:
            break;
        }
    }
}

int64_t PictureDuration(const InputStreamState& ist, const AVFrame* frame) {
    if (frame->pkt_duration > 0) {
        return ToMicros(frame->pkt_duration, ist.stream->time_base);
    }
    AVRational rate = ist.decoder->framerate;
    if (rate.num <= 0 || rate.den <= 0) {
        rate = ist.stream->avg_frame_rate;
    }
    if (rate.num <= 0 || rate.den <= 0) {
        return 0;
    }
    const int64_t ticks = 2 + frame->repeat_pict;  // in fields
    return av_rescale(av::kTimeBase * ticks, rate.den, rate.num * 2LL);
}

// Decoded data before the output's start is not passed on: before -ss given
// after -i, or before the point an input was sought to (-ss given before -i,
// or where the encoder's last piece ended), which lies at time 0.
bool BeforeStart(const TranscodeContext& ctx, int64_t time) { return time < ctx.start_time; }

bool BeforeStart(const TranscodeContext& ctx, const InputStreamState& ist) { return BeforeStart(ctx, ist.pts); }

// When a packet is shown (its decoding time when it has no presentation time).
int64_t PacketTime(const InputStreamState& ist, const AVPacket* packet) {
    const int64_t time = packet->pts != av::kNoPts ? packet->pts : packet->dts;
    return time != av::kNoPts ? ToMicros(time, ist.stream->time_base) : ist.pts;
}

// Samples at the front of a decoded buffer that lie before the output's
// start; the whole buffer when it ends before it.
int SamplesBeforeStart(const TranscodeContext& ctx, const InputStreamState& ist, const AVFrame* frame, int rate) {
    if (!BeforeStart(ctx, ist)) {
        return 0;
    }
    if (rate <= 0) {
        return frame->nb_samples;
    }
    return static_cast<int>(std::min<int64_t>(av_rescale(ctx.start_time - ist.pts, rate, av::kTimeBase),
                                              frame->nb_samples));
}

// A picture ready for the outputs, at time (microseconds): the subtitle
// overlay draws on it, then every output stream it feeds encodes it.
void SendPicture(TranscodeContext& ctx, ITranscodeHost& host, InputStreamState& ist, AVFrame* picture, int64_t time) {
    if (ctx.subtitle_overlay != 0) {
        AVFrame* drawn = ist.filters.DrawSubtitles(picture, time / 1000, host);
        if (drawn != nullptr) {
            picture = drawn;
        }
    }
    if (BeforeStart(ctx, time)) {
        return;
    }
    for (const int index : ist.outputs) {
        OutputStreamState& ost = ctx.output_streams[static_cast<size_t>(index)];
        if (ost.encoding_needed) {
            OutputVideo(ctx, host, ost, ist, picture, time);
        }
    }
}

// Filtered pictures come out with their own timestamps.
PictureFilters::Emit SendFiltered(TranscodeContext& ctx, ITranscodeHost& host, InputStreamState& ist) {
    return [&ctx, &host, &ist](AVFrame* picture) {
        SendPicture(ctx, host, ist, picture, ToMicros(picture->pts, ist.stream->time_base));
    };
}

void HandlePicture(TranscodeContext& ctx, ITranscodeHost& host, InputStreamState& ist, AVFrame* frame) {
    const int64_t best = frame->best_effort_timestamp;
    ist.pts = best != av::kNoPts ? ToMicros(best, ist.stream->time_base)
                                 : (ist.next_pts != av::kNoPts ? ist.next_pts : 0);
    ist.next_pts = ist.pts + PictureDuration(ist, frame);
    if (ist.filters.Chain().empty()) {
        SendPicture(ctx, host, ist, frame, ist.pts);
        return;
    }
    frame->pts = av_rescale_q(ist.pts, av::kTimeBaseQ, ist.stream->time_base);
    if (!ist.filters.Filter(frame, ist.stream->time_base, SendFiltered(ctx, host, ist))) {
        // The rest of the stream goes on as decoded rather than failing picture by picture.
        PrintDiagnostic("The picture filters (%s) failed; pictures are passed on as decoded\n",
                        ist.filters.Chain().c_str());
        ist.filters.SetChain({});
        SendPicture(ctx, host, ist, frame, ist.pts);
    }
}

void HandleSamples(TranscodeContext& ctx, ITranscodeHost& host, InputStreamState& ist, AVFrame* frame) {
    const int64_t best = frame->best_effort_timestamp;
    const int rate = frame->sample_rate > 0 ? frame->sample_rate : ist.decoder->sample_rate;
    if (best != av::kNoPts) {
        ist.pts = ToMicros(best, ist.stream->time_base);
    } else {
        ist.pts = ist.next_pts != av::kNoPts ? ist.next_pts : 0;
    }
    ist.next_pts = ist.pts + (rate > 0 ? av_rescale(frame->nb_samples, av::kTimeBase, rate) : 0);
    if (ctx.audio_volume != 256 && av_frame_make_writable(frame) >= 0) {
        ApplyVolume(frame, ctx.audio_volume);
    }
    const int lead = SamplesBeforeStart(ctx, ist, frame, rate);
    if (lead >= frame->nb_samples) {
        return;
    }
    for (const int index : ist.outputs) {
        OutputStreamState& ost = ctx.output_streams[static_cast<size_t>(index)];
        if (ost.encoding_needed) {
            OutputAudio(ctx, host, ost, ist, frame, lead);
        }
    }
}

int DecodeSubtitle(TranscodeContext& ctx, ITranscodeHost& host, InputStreamState& ist, AVPacket* packet) {
    if (packet == nullptr) {
        return 0;
    }
    AVSubtitle subtitle{};
    int got = 0;
    const int ret = avcodec_decode_subtitle2(ist.decoder, &subtitle, &got, packet);
    if (ret < 0) {
        return ret;
    }
    if (got != 0) {
        if (packet->pts != av::kNoPts) {
            ist.pts = ToMicros(packet->pts, ist.stream->time_base);
        }
        if (!BeforeStart(ctx, ist)) {
            for (const int index : ist.outputs) {
                OutputStreamState& ost = ctx.output_streams[static_cast<size_t>(index)];
                if (ost.encoding_needed) {
                    OutputSubtitle(ctx, host, ost, ist, subtitle);
                }
            }
        }
        avsubtitle_free(&subtitle);
    }
    return 0;
}

int Decode(TranscodeContext& ctx, ITranscodeHost& host, InputStreamState& ist, AVPacket* packet) {
    const AVMediaType type = ist.decoder->codec_type;
    if (type == AVMEDIA_TYPE_SUBTITLE) {
        return DecodeSubtitle(ctx, host, ist, packet);
    }
    int sent = avcodec_send_packet(ist.decoder, packet);
    if (sent == av::kErrorEof) {
        sent = 0;  // already drained
    }
    AVFrame* frame = ist.decoded.get();
    int pictures = 0;
    while (true) {
        const int got = avcodec_receive_frame(ist.decoder, frame);
        if (got == av::ErrorFromErrno(EAGAIN) || got == av::kErrorEof) {
            break;
        }
        if (got < 0) {
            return got;
        }
        ++ist.frames_read;
        if (type == AVMEDIA_TYPE_VIDEO) {
            if (++pictures == 2 && packet != nullptr) {
                PrintDiagnostic("Multiple frames in a packet from stream %d\n", ist.stream_index);
            }
            HandlePicture(ctx, host, ist, frame);
        } else if (type == AVMEDIA_TYPE_AUDIO) {
            HandleSamples(ctx, host, ist, frame);
        }
        av_frame_unref(frame);
    }
    return sent;
}

}  // namespace

int ProcessPacket(TranscodeContext& ctx, ITranscodeHost& host, int input_index, AVPacket* packet) {
    InputStreamState& ist = ctx.input_streams[static_cast<size_t>(input_index)];
    if (packet != nullptr && ist.first_time == av::kNoPts) {
        const int64_t time = packet->pts != av::kNoPts ? packet->pts : packet->dts;
        if (time != av::kNoPts) {
            ist.first_time = ToMicros(time, ist.stream->time_base);
        }
    }
    if (packet != nullptr && packet->dts != av::kNoPts) {
        ist.next_pts = ToMicros(packet->dts, ist.stream->time_base);
        if (!ist.decoding_needed) {
            ist.pts = ist.next_pts;
        }
    }
    if (!ist.decoding_needed) {
        // A copy cannot start between key frames: from a sought input or after
        // -ss it starts at the first key frame shown at or after the start.
        if (packet == nullptr || (ctx.start_time != 0 && BeforeStart(ctx, PacketTime(ist, packet)))) {
            return 0;
        }
        for (const int index : ist.outputs) {
            CopyPacket(ctx, host, ctx.output_streams[static_cast<size_t>(index)], ist, packet);
        }
        if (packet->duration > 0) {
            ist.next_pts = ist.pts + ToMicros(packet->duration, ist.stream->time_base);
        }
        return 0;
    }
    const int result = Decode(ctx, host, ist, packet);
    if (packet == nullptr) {
        if (!ist.filters.Chain().empty() && ist.decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
            ist.filters.Filter(nullptr, ist.stream->time_base, SendFiltered(ctx, host, ist));
        }
        for (const int index : ist.outputs) {
            OutputStreamState& ost = ctx.output_streams[static_cast<size_t>(index)];
            if (ost.encoding_needed) {
                DrainEncoder(ctx, host, ost);
            }
        }
    }
    return result;
}

void CopyPacket(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, InputStreamState& ist,
                const AVPacket* packet) {
    if (!ost.written_any && (packet->flags & AV_PKT_FLAG_KEY) == 0 && ctx.copy_initial_nonkeyframes == 0) {
        return;  // a copy starts at a key frame
    }
    AVPacket* out = ctx.copy_packet.get();
    if (av_packet_ref(out, packet) < 0) {
        AbortTranscode(ctx, host, "Could not copy a packet: out of memory\n");
    }
    const AVRational tb = ost.stream->time_base;
    av_packet_rescale_ts(out, ist.stream->time_base, tb);
    const int64_t start = av_rescale_q(ctx.start_time, av::kTimeBaseQ, tb);
    if (out->pts != av::kNoPts) {
        out->pts -= start;
    }
    if (out->dts != av::kNoPts) {
        out->dts -= start;
    }
    const int64_t end = (out->dts != av::kNoPts ? out->dts : out->pts) + out->duration;
    if (out->dts != av::kNoPts || out->pts != av::kNoPts) {
        ost.output_time = std::max(ost.output_time, static_cast<double>(end) * av_q2d(tb));
    }
    // A copy moves to 0 only for priming its source marks as not shown; a
    // copy from a sought input keeps its place against the other streams.
    if (!ost.ts_shift_known && (out->flags & AV_PKT_FLAG_DISCARD) == 0) {
        ost.ts_shift_known = true;
    }
    StartAtZero(ctx, ost, out);
    out->stream_index = ost.stream_index;
    ost.written_any = true;
    ++ost.frame_number;
    if (ost.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        ctx.video_size += out->size;
    } else {
        ctx.audio_size += out->size;
    }
    WritePacket(ctx, host, ost, out);
}

}  // namespace vidmill
