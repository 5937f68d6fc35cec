/*
 * Writes small media files of known content with libavcodec and libavformat, so that tests can
 * compare results with values they chose themselves. GenerateClip first sets up the streams and
 * opens their encoders, because the header needs their parameters; then it writes one track after
 * another and ends with the trailer. WriteVideo and WriteAudio make each frame in memory, stamp it
 * and pass it to WritePackets, which moves the encoder's output into the muxer context that the
 * tracks share. Failures come back as false, in many cases through Fail, which prints the reason
 * to stderr.
 */
#include "GenerateClip.h"

#include "av/AvError.h"
#include "av/CodecLock.h"
#include "av/Handles.h"

extern "C" {
#include <libavutil/display.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <vector>

namespace vidmill::test {
namespace {

// Ties a stream to the encoder that feeds it. The stream belongs to the format context and is only
// borrowed here, while the encoder is owned. Both stay null for a track the spec does not ask for,
// which is how GenerateClip knows what to write.
struct Track {
    AVStream* stream = nullptr;
    av::CodecContextPtr enc;
    int64_t next_pts = 0;
};

// Returns false so that a caller can report and give up in one statement.
bool Fail(const std::string& what) {
    std::fprintf(stderr, "GenerateClip: %s\n", what.c_str());
    return false;
}

// Sends one frame and writes whatever packets are ready, which may be none or several because
// encoders hold frames back. A null frame starts the draining: the loop then runs to the
// end-of-stream code, and the encoder takes no further frames.
bool WritePackets(AVFormatContext* oc, Track& track, const AVFrame* frame) {
    if (avcodec_send_frame(track.enc.get(), frame) < 0) {
        return false;
    }
    av::PacketPtr packet = av::MakePacket();
    while (true) {
        const int ret = avcodec_receive_packet(track.enc.get(), packet.get());
        if (ret == av::ErrorFromErrno(EAGAIN) || ret == av::kErrorEof) {
            return true;
        }
        if (ret < 0) {
            return false;
        }
        // The muxer may replace the stream's time base when it writes the header, so encoder ticks
        // have to be converted. Picture 3 at 1/25 s becomes 1536 in a stream counting 1/12800 s.
        av_packet_rescale_ts(packet.get(), track.enc->time_base, track.stream->time_base);
        packet->stream_index = track.stream->index;
        // This call takes over the packet's data and leaves the packet blank, also on failure, so
        // the same packet can serve the next round.
        if (av_interleaved_write_frame(oc, packet.get()) < 0) {
            return false;
        }
    }
}

// Eight vertical bars that move one step per frame, in any YUV/RGB format
// the scaler can make from RGB24.
void FillBars(AVFrame* rgb, int index, bool interlaced) {
    static constexpr std::array<std::array<uint8_t, 3>, 8> kBars{{{255, 255, 255},
                                                                  {255, 255, 0},
                                                                  {0, 255, 255},
                                                                  {0, 255, 0},
                                                                  {255, 0, 255},
                                                                  {255, 0, 0},
                                                                  {0, 0, 255},
                                                                  {16, 16, 16}}};
    for (int y = 0; y < rgb->height; ++y) {
        uint8_t* row = rgb->data[0] + static_cast<ptrdiff_t>(y) * rgb->linesize[0];
        for (int x = 0; x < rgb->width; ++x) {
            // In an interlaced picture the odd lines are drawn one step later than the even ones,
            // as a second field: picture 3 uses step 6 on even lines and 7 on odd ones. Even lines
            // being the earlier field agrees with the top-field-first flags set elsewhere.
            const int step = interlaced ? index * 2 + (y & 1) : index;
            // A step shifts the bars by 2 pixels, or by 8 when interlaced, and the remainder wraps
            // them round. At width 160 a bar is 20 pixels wide, so in progressive picture 1 column
            // 18 gives (18 + 2) x 8 / 160 = 1, the second bar.
            const size_t bar = static_cast<size_t>(((x + step * 2 * (interlaced ? 4 : 1)) * 8 / rgb->width) % 8);
            row[3 * x] = kBars[bar][0];
            row[3 * x + 1] = kBars[bar][1];
            // Changes only the two lowest bits of blue, in four bands from top to bottom. At
            // height 120, row 60 gives 60 x 255 / 120 = 127, and 127 / 64 = 1.
            row[3 * x + 2] = static_cast<uint8_t>(kBars[bar][2] ^ (y * 255 / rgb->height / 64));
        }
    }
}

// The scaler cannot write palette pictures: 3-3-2 bits of R, G and B index a
// fixed palette.
void ToPalette(const AVFrame* rgb, AVFrame* pal) {
    // A PAL8 picture keeps one index byte per pixel in data[0] and 256 entries of 32-bit ARGB in
    // data[1].
    auto* palette = reinterpret_cast<uint32_t*>(pal->data[1]);
    for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t r = (i >> 5) * 255 / 7;
        const uint32_t g = ((i >> 2) & 7) * 255 / 7;
        const uint32_t b = (i & 3) * 255 / 3;
        palette[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    for (int y = 0; y < rgb->height; ++y) {
        const uint8_t* in = rgb->data[0] + static_cast<ptrdiff_t>(y) * rgb->linesize[0];
        uint8_t* out = pal->data[0] + static_cast<ptrdiff_t>(y) * pal->linesize[0];
        for (int x = 0; x < rgb->width; ++x) {
            // The bit positions must match those the palette loop takes apart. Yellow (255, 255,
            // 0) gives index 252, and entry 252 is built back into 0xFFFFFF00.
            out[x] = static_cast<uint8_t>((in[3 * x] >> 5 << 5) | (in[3 * x + 1] >> 5 << 2) | (in[3 * x + 2] >> 6));
        }
    }
}

// Fills an RGB picture with a sum of sinusoidal gratings whose amplitudes fall as
// 1/frequency (the spectrum of natural scenes), panning one and a half pixels per
// frame, plus a little grain. Deterministic: the same index gives the same picture.
class NaturalPicture {
public:
    // Chooses the gratings from a fixed seed and tabulates the part of each that depends on the
    // row. That part is the same in every picture, so Fill has to work out only the part that
    // depends on the column.
    NaturalPicture(int width, int height) : width_(width), height_(height) {
        uint32_t seed = 12345;
        // A linear congruential generator that relies on unsigned wrap-around. The low 8 bits, the
        // least random ones, are dropped, and the remaining 24 give a value from 0 up to but not
        // including 1.
        auto random = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
        };
        for (int k = 0; k < kComponents; ++k) {
            // 1 to about 150 cycles across the picture, spread evenly on a log scale.
            const double cycles = std::pow(150.0, (k + random()) / kComponents);
            const double angle = random() * std::numbers::pi;
            Component c;
            // Both parts are divided by the width, so a grating keeps its wavelength at any angle,
            // whatever the shape of the picture. Half a circle of angles is enough, as the
            // opposite direction gives the same stripes.
            c.fx = 2.0 * std::numbers::pi * cycles * std::cos(angle) / width;
            c.fy = 2.0 * std::numbers::pi * cycles * std::sin(angle) / width;
            c.phase = random() * 2.0 * std::numbers::pi;
            // The amplitude is 60 at one cycle across the picture and 6 at 100 cycles.
            c.amplitude = 60.0 / std::sqrt(cycles);
            // Dealing the channels out in turn gives brightness, red and blue 12 gratings each,
            // spread over the whole range of frequencies.
            c.channel = k % 3;
            components_.push_back(c);
        }
        for (Component& c : components_) {
            c.row_sin.resize(static_cast<size_t>(height));
            c.row_cos.resize(static_cast<size_t>(height));
            for (int y = 0; y < height; ++y) {
                c.row_sin[static_cast<size_t>(y)] = std::sin(c.fy * y + c.phase);
                c.row_cos[static_cast<size_t>(y)] = std::cos(c.fy * y + c.phase);
            }
        }
    }

    // Draws picture index into an RGB24 frame, which must be at least as large as the size given
    // to the constructor. Each grating is sin(column part + row part), split as sin a cos b + cos
    // a sin b, so sines are computed per column and per row rather than per pixel. The column
    // tables are refilled on every call because the pan moves them.
    void Fill(AVFrame* rgb, int index) {
        const double pan = 1.5 * index;
        for (Component& c : components_) {
            c.col_sin.resize(static_cast<size_t>(width_));
            c.col_cos.resize(static_cast<size_t>(width_));
            for (int x = 0; x < width_; ++x) {
                c.col_sin[static_cast<size_t>(x)] = std::sin(c.fx * (x + pan));
                c.col_cos[static_cast<size_t>(x)] = std::cos(c.fx * (x + pan));
            }
        }
        // The grain starts from the index alone and carries nothing over from earlier calls, so
        // pictures can be drawn in any order with the same result.
        uint32_t grain = 777u + static_cast<uint32_t>(index) * 2654435761u;
        for (int y = 0; y < height_; ++y) {
            uint8_t* row = rgb->data[0] + static_cast<ptrdiff_t>(y) * rgb->linesize[0];
            const auto yi = static_cast<size_t>(y);
            for (int x = 0; x < width_; ++x) {
                const auto xi = static_cast<size_t>(x);
                std::array<double, 3> sum{};
                for (const Component& c : components_) {
                    sum[static_cast<size_t>(c.channel)] +=
                        c.amplitude * (c.col_sin[xi] * c.row_cos[yi] + c.col_cos[xi] * c.row_sin[yi]);
                }
                grain = grain * 1664525u + 1013904223u;
                // The top three bits give 0 to 7, so the noise lies between -3.5 and 3.5 and
                // averages zero.
                const double noise = static_cast<double>(grain >> 29) - 3.5;
                const double luma = 128.0 + sum[0] + noise;
                const double red = luma + 0.5 * sum[1];
                const double blue = luma + 0.5 * sum[2];
                const double green = luma - 0.25 * (sum[1] + sum[2]);
                // The gratings can add up to more than a byte holds, and converting a double
                // outside the range of uint8_t is undefined, hence the clamp before each cast.
                row[3 * x] = static_cast<uint8_t>(std::clamp(red, 0.0, 255.0));
                row[3 * x + 1] = static_cast<uint8_t>(std::clamp(green, 0.0, 255.0));
                row[3 * x + 2] = static_cast<uint8_t>(std::clamp(blue, 0.0, 255.0));
            }
        }
    }

private:
    static constexpr int kComponents = 36;
    // fx and fy are in radians per pixel. The row tables are fixed once the constructor ends; the
    // column tables belong to the picture drawn last.
    struct Component {
        double fx = 0, fy = 0, phase = 0, amplitude = 0;
        int channel = 0;
        std::vector<double> row_sin, row_cos, col_sin, col_cos;
    };
    int width_;
    int height_;
    std::vector<Component> components_;
};

// The left half of a 10-bit 4:2:0 picture in kHlgGrey, the right half in kHlgRed.
bool FillHlgPatches(AVFrame* frame) {
    // The loop below writes 16-bit samples into three planes with halved chroma, so a picture of
    // any other layout is refused before anything is written.
    if (frame->format != AV_PIX_FMT_YUV420P10LE) {
        return false;
    }
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        const int width = frame->width >> shift;
        for (int y = 0; y < frame->height >> shift; ++y) {
            // linesize counts bytes, so the row offset is added before the cast to 16-bit samples.
            auto* row = reinterpret_cast<uint16_t*>(frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane]);
            for (int x = 0; x < width; ++x) {
                // Each plane is split at half its own width, so the edge falls on the same spot in
                // all three: in a picture 64 wide, luma column 32 and chroma column 16.
                row[x] = static_cast<uint16_t>(x < width / 2 ? kHlgGrey[plane] : kHlgRed[plane]);
            }
        }
    }
    return true;
}

// Picture i of a numbered clip: Y at NumberedLevel(i), no colour.
void FillNumbered(AVFrame* frame, int index) {
    // The descriptor tells how far chroma is subsampled. Single bytes are written into three
    // planes, so the format has to be planar 8-bit YUV, where 128 is neutral chroma.
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    for (int plane = 0; plane < 3; ++plane) {
        const int shift_x = plane == 0 ? 0 : desc->log2_chroma_w;
        const int shift_y = plane == 0 ? 0 : desc->log2_chroma_h;
        const int value = plane == 0 ? NumberedLevel(index) : 128;
        // Chroma sizes are rounded up: 121 luma rows at 4:2:0 have 61 chroma rows, and a plain
        // shift would leave the last one unfilled.
        for (int y = 0; y < AV_CEIL_RSHIFT(frame->height, shift_y); ++y) {
            std::fill_n(frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane],
                        AV_CEIL_RSHIFT(frame->width, shift_x), static_cast<uint8_t>(value));
        }
    }
}

bool AddTrack(AVFormatContext* oc, Track& track, const AVCodec* codec) {
    track.stream = avformat_new_stream(oc, nullptr);
    track.enc.reset(avcodec_alloc_context3(codec));
    return track.stream != nullptr && track.enc != nullptr;
}

bool OpenTrack(AVFormatContext* oc, Track& track, const AVCodec* codec) {
    // Some formats, MP4 among them, keep the codec's headers in the file header instead of in the
    // packets. The encoder has to know this before it is opened.
    if ((oc->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        track.enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (av::OpenCodecContext(track.enc.get(), codec, nullptr) < 0) {
        return Fail(std::string("cannot open encoder ") + codec->name);
    }
    // The time base is a wish that the muxer may change. The parameters are copied only after
    // opening, because the encoder fills in its extradata at that point.
    track.stream->time_base = track.enc->time_base;
    return avcodec_parameters_from_context(track.stream->codecpar, track.enc.get()) >= 0;
}

bool SetUpVideo(AVFormatContext* oc, Track& track, const ClipSpec& spec) {
    const AVCodec* codec = avcodec_find_encoder_by_name(spec.video_codec.c_str());
    if (codec == nullptr) {
        return Fail("no video encoder " + spec.video_codec);
    }
    if (!AddTrack(oc, track, codec)) {
        return false;
    }
    AVCodecContext* enc = track.enc.get();
    enc->width = spec.width;
    enc->height = spec.height;
    // Evenly spaced pictures use one tick per picture, while explicit picture times are counted in
    // milliseconds. WriteVideo stamps its frames by the same rule, so the two have to change
    // together.
    enc->time_base = spec.picture_times.empty() ? AVRational{spec.fps_den, spec.fps_num} : AVRational{1, 1000};
    enc->framerate = AVRational{spec.fps_num, spec.fps_den};
    // The spec's format comes first, then the encoder's preferred one, then yuv420p. An unknown
    // name yields AV_PIX_FMT_NONE, which is caught below.
    enc->pix_fmt = !spec.pixel_format.empty()  ? av_get_pix_fmt(spec.pixel_format.c_str())
                   : codec->pix_fmts != nullptr ? codec->pix_fmts[0]
                                                : AV_PIX_FMT_YUV420P;
    if (enc->pix_fmt == AV_PIX_FMT_NONE) {
        return Fail("no pixel format " + spec.pixel_format);
    }
    // One key frame: no interval and no scene-change detection.
    enc->gop_size = spec.gop > 0 ? spec.gop : 100000;
    // sc_threshold is a private option that not every encoder has, so the result is ignored here,
    // unlike that of the spec's own options further down.
    if (spec.gop <= 0 && enc->priv_data != nullptr) {
        av_opt_set_int(enc->priv_data, "sc_threshold", 1000000000, 0);
    }
    enc->max_b_frames = spec.b_frames;
    if (spec.interlaced) {
        enc->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
        enc->field_order = AV_FIELD_TT;
    }
    enc->bit_rate = spec.video_bit_rate;
    enc->thread_count = 1;
    // Only the encoder's private options are searched, so a name known only to the general codec
    // context counts as an error. Coming after the defaults above, these values can override
    // sc_threshold.
    for (const auto& [name, value] : spec.video_options) {
        if (enc->priv_data == nullptr || av_opt_set(enc->priv_data, name.c_str(), value.c_str(), 0) < 0) {
            return Fail("the video encoder has no option " + name + "=" + value);
        }
    }
    if (spec.sample_aspect_num > 0 && spec.sample_aspect_den > 0) {
        // The encoder's value travels in the codec parameters, while the stream has a field of its
        // own. Both are set because libavformat rejects a header where they clearly disagree.
        enc->sample_aspect_ratio = AVRational{spec.sample_aspect_num, spec.sample_aspect_den};
        track.stream->sample_aspect_ratio = enc->sample_aspect_ratio;
    }
    // These are tags only and convert no samples; the matching picture values are written by
    // FillHlgPatches.
    if (spec.hlg_patches) {
        enc->color_primaries = AVCOL_PRI_BT2020;
        enc->color_trc = AVCOL_TRC_ARIB_STD_B67;
        enc->colorspace = AVCOL_SPC_BT2020_NCL;
        enc->color_range = AVCOL_RANGE_MPEG;
    }
    if (spec.display_turn != 0.0) {
        // The nine 32-bit values are a 3x3 matrix that belongs to the stream. Players turn the
        // picture by it, while the encoded pixels stay as they are.
        auto* matrix = reinterpret_cast<int32_t*>(
            av_stream_new_side_data(track.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        if (matrix == nullptr) {
            return false;
        }
        av_display_rotation_set(matrix, spec.display_turn);
    }
    track.stream->avg_frame_rate = enc->framerate;
    return OpenTrack(oc, track, codec);
}

bool SetUpAudio(AVFormatContext* oc, Track& track, const ClipSpec& spec) {
    const AVCodec* codec = avcodec_find_encoder_by_name(spec.audio_codec.c_str());
    if (codec == nullptr) {
        return Fail("no audio encoder " + spec.audio_codec);
    }
    if (!AddTrack(oc, track, codec)) {
        return false;
    }
    AVCodecContext* enc = track.enc.get();
    enc->sample_rate = spec.sample_rate;
    // Takes the encoder's first format as it comes, so PutSample must be able to write it;
    // otherwise WriteAudio fails at the first sample.
    enc->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&enc->ch_layout, spec.channels);
    // With one tick per sample, the timestamps in WriteAudio are plain sample counts.
    enc->time_base = AVRational{1, spec.sample_rate};
    enc->bit_rate = spec.audio_bit_rate;
    return OpenTrack(oc, track, codec);
}

// One sample of the tone written into frame slot i in the frame's format.
bool PutSample(AVFrame* frame, int channel, int i, double value) {
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int channels = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int plane = planar ? channel : 0;
    // Planar formats give each channel its own plane, while packed ones alternate the channels in
    // plane 0. In packed stereo, sample 5 of channel 1 is at 5 x 2 + 1 = 11.
    const int index = planar ? i : i * channels + channel;
    // Mapping planar formats to their packed twins lets one case serve both layouts. The scales
    // put a value of 1.0 at about 0.36 of full scale in each format, such as 12000 of 32768 or 47
    // of 128, so levels stay comparable. Values beyond about 2.7 would leave the integer ranges.
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        frame->data[plane][index] = static_cast<uint8_t>(128 + value * 47);
        return true;
    case AV_SAMPLE_FMT_S16:
        reinterpret_cast<int16_t*>(frame->data[plane])[index] = static_cast<int16_t>(value * 12000);
        return true;
    case AV_SAMPLE_FMT_S32:
        reinterpret_cast<int32_t*>(frame->data[plane])[index] = static_cast<int32_t>(value * 786432000);
        return true;
    case AV_SAMPLE_FMT_FLT:
        reinterpret_cast<float*>(frame->data[plane])[index] = static_cast<float>(value * 0.36);
        return true;
    case AV_SAMPLE_FMT_DBL:
        reinterpret_cast<double*>(frame->data[plane])[index] = value * 0.36;
        return true;
    default:
        return false;
    }
}

bool WriteVideo(AVFormatContext* oc, Track& track, const ClipSpec& spec) {
    AVCodecContext* enc = track.enc.get();
    av::FramePtr rgb = av::MakeFrame();
    av::FramePtr frame = av::MakeFrame();
    rgb->format = AV_PIX_FMT_RGB24;
    rgb->width = frame->width = enc->width;
    rgb->height = frame->height = enc->height;
    frame->format = enc->pix_fmt;
    if (av_frame_get_buffer(rgb.get(), 0) < 0 || av_frame_get_buffer(frame.get(), 0) < 0) {
        return false;
    }
    const bool palette = enc->pix_fmt == AV_PIX_FMT_PAL8;
    av::SwsContextPtr sws;
    if (!palette) {
        sws.reset(sws_getContext(enc->width, enc->height, AV_PIX_FMT_RGB24, enc->width, enc->height, enc->pix_fmt,
                                 SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!sws) {
            return Fail("cannot convert pictures for the video encoder");
        }
    }
    std::optional<NaturalPicture> natural;
    if (spec.natural) {
        natural.emplace(enc->width, enc->height);
    }
    // The count is rounded to the nearest picture: 0.2 s at 25 fps gives 5, and 2 s at 30000/1001
    // gives 59.94, hence 60. With explicit picture times their number decides and seconds is
    // ignored.
    const auto frames = spec.picture_times.empty()
                            ? static_cast<int64_t>(std::llround(spec.seconds * spec.fps_num / spec.fps_den))
                            : static_cast<int64_t>(spec.picture_times.size());
    for (int64_t i = 0; i < frames; ++i) {
        // The encoder may still hold a reference to the previous picture, for instance to reorder
        // B-frames. Drawing into a shared buffer would change that picture, so a copy is made when
        // needed.
        if (av_frame_make_writable(frame.get()) < 0) {
            return false;
        }
        // Numbered pictures and HLG patches are written straight into the encoder's format. Going
        // through RGB and the scaler would alter the exact sample values they are meant to carry.
        if (spec.numbered) {
            FillNumbered(frame.get(), static_cast<int>(i));
        } else if (spec.hlg_patches) {
            if (!FillHlgPatches(frame.get())) {
                return Fail("HLG patches need a 10-bit 4:2:0 pixel format");
            }
        } else {
            if (natural) {
                natural->Fill(rgb.get(), static_cast<int>(i));
            } else {
                FillBars(rgb.get(), static_cast<int>(i), spec.interlaced);
            }
            if (palette) {
                ToPalette(rgb.get(), frame.get());
            } else {
                sws_scale(sws.get(), rgb->data, rgb->linesize, 0, enc->height, frame->data, frame->linesize);
            }
        }
        frame->interlaced_frame = spec.interlaced ? 1 : 0;
        frame->top_field_first = spec.interlaced ? 1 : 0;
        // Either the picture's index or its time in milliseconds, as the encoder's time base
        // demands: 0.04 s becomes 40.
        frame->pts = spec.picture_times.empty()
                         ? i
                         : std::llround(spec.picture_times[static_cast<size_t>(i)] * 1000.0);
        if (!WritePackets(oc, track, frame.get())) {
            return Fail("video encoding failed");
        }
    }
    // Without this drain, the pictures the encoder still holds would be missing from the file.
    return WritePackets(oc, track, nullptr);
}

bool WriteAudio(AVFormatContext* oc, Track& track, const ClipSpec& spec) {
    AVCodecContext* enc = track.enc.get();
    // Encoders such as PCM report a frame size of 0 and take any number of samples, so 1024 is as
    // good as any.
    const int frame_size = enc->frame_size > 0 ? enc->frame_size : 1024;
    const auto total = static_cast<int64_t>(std::llround(spec.seconds * spec.sample_rate));
    av::FramePtr frame = av::MakeFrame();
    for (int64_t done = 0; done < total;) {
        const int count = static_cast<int>(std::min<int64_t>(frame_size, total - done));
        const bool small_ok = (enc->codec->capabilities &
                               (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
        // A fresh buffer is used for each chunk, since the encoder may keep the last one.
        // Unreferencing also resets the frame's fields, which is why format, rate and layout are
        // set again every time.
        av_frame_unref(frame.get());
        frame->format = enc->sample_fmt;
        // Encoders that cannot take a short last frame get a full one padded with silence. One
        // second at 44100 Hz in frames of 1024 leaves 68 samples, so the last frame carries 956
        // zeros.
        frame->nb_samples = (count < frame_size && !small_ok) ? frame_size : count;
        frame->sample_rate = enc->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            return false;
        }
        for (int i = 0; i < frame->nb_samples; ++i) {
            // Time is counted from the start of the tone rather than of the frame, so the sine
            // runs on smoothly across frame borders.
            const double t = static_cast<double>(done + i) / spec.sample_rate;
            const double value = i < count ? spec.tone_level * std::sin(2.0 * std::numbers::pi * spec.tone_hz * t) : 0.0;
            for (int c = 0; c < frame->ch_layout.nb_channels; ++c) {
                if (!PutSample(frame.get(), c, i, value)) {
                    return Fail("unsupported sample format for the tone");
                }
            }
        }
        // audio_start moves only the timestamps, not the phase of the tone: 0.5 s at 44100 Hz adds
        // 22050.
        frame->pts = done + std::llround(spec.audio_start * spec.sample_rate);
        if (!WritePackets(oc, track, frame.get())) {
            return Fail("audio encoding failed");
        }
        done += count;
    }
    return WritePackets(oc, track, nullptr);
}

// Encoders for text subtitles read their styles from this header when they are opened. The Default
// style has to stay, because the dialogue line in EncodeSubtitle refers to it by name.
constexpr const char* kAssHeader =
    "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 384\r\nPlayResY: 288\r\n\r\n"
    "[V4+ Styles]\r\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
    "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
    "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\r\n"
    "Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\r\n\r\n"
    "[Events]\r\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";

// The encoder of a subtitle stream other than plain SubRip, opened.
av::CodecContextPtr OpenSubtitleEncoder(const ClipSpec& spec) {
    const AVCodec* codec = avcodec_find_encoder_by_name(spec.subtitle_codec.c_str());
    if (codec == nullptr) {
        Fail("no subtitle encoder " + spec.subtitle_codec);
        return nullptr;
    }
    av::CodecContextPtr enc(avcodec_alloc_context3(codec));
    if (!enc) {
        return nullptr;
    }
    enc->time_base = AVRational{1, 1000};
    enc->width = spec.width;
    enc->height = spec.height;
    const size_t size = std::char_traits<char>::length(kAssHeader);
    // The codec context frees this buffer with libavutil's own function, so it must come from
    // av_mallocz. The extra byte keeps the text zero-terminated and is not counted in the size.
    enc->subtitle_header = static_cast<uint8_t*>(av_mallocz(size + 1));
    if (enc->subtitle_header == nullptr) {
        return nullptr;
    }
    std::copy(kAssHeader, kAssHeader + size, enc->subtitle_header);
    enc->subtitle_header_size = static_cast<int>(size);
    if (av::OpenCodecContext(enc.get(), codec, nullptr) < 0) {
        Fail("cannot open encoder " + spec.subtitle_codec);
        return nullptr;
    }
    return enc;
}

// A subtitle stream holding one event with the text from 0 to the end of the clip.
AVStream* AddSubtitleStream(AVFormatContext* oc, const AVCodecContext* enc) {
    AVStream* stream = avformat_new_stream(oc, nullptr);
    if (stream != nullptr) {
        stream->time_base = AVRational{1, 1000};
        // Plain SubRip needs no encoder because its packets are the bare text. With no encoder to
        // copy parameters from, the stream's type and codec are set by hand.
        if (enc != nullptr) {
            if (avcodec_parameters_from_context(stream->codecpar, enc) < 0) {
                return nullptr;
            }
        } else {
            stream->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
            stream->codecpar->codec_id = AV_CODEC_ID_SUBRIP;
        }
    }
    return stream;
}

// The event encoded: a dialogue line for text encoders, a 16 x 8 block for picture ones.
std::vector<uint8_t> EncodeSubtitle(AVCodecContext* enc, const ClipSpec& spec) {
    // The event in the form libavcodec passes around: read order, layer, style, name, three
    // margins, effect and text. It holds no times, and as the text comes last it may contain
    // commas.
    std::string line = "0,0,Default,,0,0,0,," + spec.subtitle_text;
    std::vector<uint8_t> pixels(16 * 8, 1);
    std::array<uint32_t, 4> palette = {0x00000000, 0xffffffff, 0xff000000, 0xff808080};
    AVSubtitleRect rect{};
    // The rectangle, pixels, palette and line are all locals that the subtitle merely points to.
    // They must live until the encode call returns, and avsubtitle_free must not be used on them.
    AVSubtitleRect* rects[] = {&rect};
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(enc->codec_id);
    // The codec's descriptor decides which kind of rectangle the encoder gets. The block is filled
    // with index 1, which is opaque white in the palette above.
    if (descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_BITMAP_SUB) != 0) {
        rect.type = SUBTITLE_BITMAP;
        rect.x = 8;
        rect.y = 8;
        rect.w = 16;
        rect.h = 8;
        rect.nb_colors = 4;
        rect.data[0] = pixels.data();
        rect.linesize[0] = 16;
        rect.data[1] = reinterpret_cast<uint8_t*>(palette.data());
    } else {
        rect.type = SUBTITLE_ASS;
        rect.ass = line.data();
    }
    AVSubtitle subtitle{};
    subtitle.num_rects = 1;
    subtitle.rects = rects;
    subtitle.end_display_time = static_cast<uint32_t>(std::llround(spec.seconds * 1000));
    std::vector<uint8_t> data(65536);
    const int size = avcodec_encode_subtitle(enc, data.data(), static_cast<int>(data.size()), &subtitle);
    // An encoder error becomes an empty result, which WriteSubtitle treats as a failure.
    data.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return data;
}

bool WriteSubtitle(AVFormatContext* oc, AVStream* stream, AVCodecContext* enc, const ClipSpec& spec) {
    const std::vector<uint8_t> data = enc != nullptr ? EncodeSubtitle(enc, spec)
                                                     : std::vector<uint8_t>(spec.subtitle_text.begin(),
                                                                            spec.subtitle_text.end());
    av::PacketPtr packet = av::MakePacket();
    if (data.empty() || !packet || av_new_packet(packet.get(), static_cast<int>(data.size())) < 0) {
        return false;
    }
    std::copy(data.begin(), data.end(), packet->data);
    packet->stream_index = stream->index;
    packet->pts = packet->dts = 0;
    // The header has been written by now and may have changed the stream's time base, so the
    // length is converted from milliseconds. The start needs no conversion, being 0 in any unit.
    packet->duration = av_rescale_q(std::llround(spec.seconds * 1000), AVRational{1, 1000}, stream->time_base);
    return av_interleaved_write_frame(oc, packet.get()) >= 0;
}

bool AddChapters(AVFormatContext* oc, const ClipSpec& spec) {
    for (const auto& [start, end] : spec.chapters) {
        // The format context frees the chapters itself, so the array and its entries come from
        // libavutil's allocators. The grown pointer is stored at once, because the old one is no
        // longer valid.
        void* grown = av_realloc_array(oc->chapters, oc->nb_chapters + 1, sizeof(AVChapter*));
        if (grown == nullptr) {
            return false;
        }
        oc->chapters = static_cast<AVChapter**>(grown);
        auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (chapter == nullptr) {
            return false;
        }
        chapter->id = oc->nb_chapters + 1;
        chapter->time_base = AVRational{1, 1000};
        chapter->start = std::llround(start * 1000);
        chapter->end = std::llround(end * 1000);
        av_dict_set(&chapter->metadata, "title", ("Chapter " + std::to_string(chapter->id)).c_str(), 0);
        // The counter goes up only once a finished chapter is in place, so a failed allocation
        // never leaves it counting an empty slot.
        oc->chapters[oc->nb_chapters++] = chapter;
    }
    return true;
}

}  // namespace

bool GenerateClip(const std::filesystem::path& path, const ClipSpec& spec) {
    AVFormatContext* raw = nullptr;
    const std::string name = path.string();
    // Without a format name, the muxer is chosen by the file's extension.
    avformat_alloc_output_context2(&raw, nullptr, spec.format.empty() ? nullptr : spec.format.c_str(), name.c_str());
    if (raw == nullptr) {
        return Fail("no muxer for " + name);
    }
    av::OutputFormatPtr oc(raw);
    Track video;
    Track audio;
    if (!spec.video_codec.empty() && !SetUpVideo(oc.get(), video, spec)) {
        return false;
    }
    Track second_video;
    // The second video shares all settings with the first except its size; if either side is zero,
    // there is no second video.
    ClipSpec second = spec;
    second.width = spec.second_width;
    second.height = spec.second_height;
    if (second.width > 0 && second.height > 0 && !SetUpVideo(oc.get(), second_video, second)) {
        return false;
    }
    if (!spec.audio_codec.empty() && !SetUpAudio(oc.get(), audio, spec)) {
        return false;
    }
    std::vector<ClipSpec> extra_specs(spec.extra_audio_rates.size(), spec);
    for (size_t i = 0; i < extra_specs.size(); ++i) {
        extra_specs[i].sample_rate = spec.extra_audio_rates[i];
    }
    // This track comes after those with other sample rates. It has its own length and starts at 0
    // even when audio_start delays the other audio.
    if (spec.early_audio_seconds > 0.0) {
        ClipSpec early = spec;
        early.seconds = spec.early_audio_seconds;
        early.audio_start = 0.0;
        extra_specs.push_back(early);
    }
    std::vector<Track> extra_audio(extra_specs.size());
    for (size_t i = 0; i < extra_audio.size(); ++i) {
        if (!SetUpAudio(oc.get(), extra_audio[i], extra_specs[i])) {
            return false;
        }
    }
    std::vector<AVStream*> audio_streams;
    if (audio.stream != nullptr) {
        audio_streams.push_back(audio.stream);
    }
    for (const Track& track : extra_audio) {
        audio_streams.push_back(track.stream);
    }
    // Dispositions and languages are matched by position among the audio tracks, main track first,
    // not by stream index. Shorter lists leave the remaining tracks alone, and an empty language
    // skips one. This has to happen before the header is written.
    for (size_t i = 0; i < audio_streams.size(); ++i) {
        if (i < spec.audio_dispositions.size()) {
            audio_streams[i]->disposition = spec.audio_dispositions[i];
        }
        if (i < spec.audio_languages.size() && !spec.audio_languages[i].empty()) {
            av_dict_set(&audio_streams[i]->metadata, "language", spec.audio_languages[i].c_str(), 0);
        }
    }
    Track cover;
    ClipSpec cover_spec = spec;
    cover_spec.video_codec = "mjpeg";
    cover_spec.pixel_format = "yuvj420p";
    cover_spec.width = cover_spec.height = 32;
    cover_spec.seconds = static_cast<double>(spec.fps_den) / spec.fps_num;  // one picture
    if (spec.cover_picture) {
        if (!SetUpVideo(oc.get(), cover, cover_spec)) {
            return false;
        }
        cover.stream->disposition = AV_DISPOSITION_ATTACHED_PIC;
    }
    av::CodecContextPtr subtitle_encoder;
    if (!spec.subtitle_text.empty() && spec.subtitle_codec != "subrip") {
        subtitle_encoder = OpenSubtitleEncoder(spec);
        if (!subtitle_encoder) {
            return false;
        }
    }
    AVStream* subtitles = spec.subtitle_text.empty() ? nullptr : AddSubtitleStream(oc.get(), subtitle_encoder.get());
    if (!spec.subtitle_text.empty() && subtitles == nullptr) {
        return false;
    }
    for (const auto& [key, value] : spec.tags) {
        av_dict_set(&oc->metadata, key.c_str(), value.c_str(), 0);
    }
    if (!AddChapters(oc.get(), spec)) {
        return Fail("cannot add chapters to " + name);
    }
    if (spec.timecode) {
        // No stream is added for this: the MOV muxer makes the timecode track itself from the tag
        // when it writes the header.
        av_dict_set(&oc->metadata, "timecode", "00:00:00:00", 0);
    }
    if (avio_open(&oc->pb, name.c_str(), AVIO_FLAG_WRITE) < 0) {
        return Fail("cannot write " + name);
    }
    if (spec.streamed) {
        // The muxer now takes the output for one it cannot seek in, so it cannot go back and
        // complete its header at the end. This has to be set before the header is written.
        oc->pb->seekable = 0;
    }
    if (avformat_write_header(oc.get(), nullptr) < 0) {
        return Fail("cannot write the header of " + name);
    }
    // Tracks are written whole, one after another. The interleaving queue in libavformat puts
    // their packets into time order, which means holding many of them in memory and suits short
    // clips.
    if (video.enc && !WriteVideo(oc.get(), video, spec)) {
        return false;
    }
    if (second_video.enc && !WriteVideo(oc.get(), second_video, second)) {
        return false;
    }
    if (cover.enc && !WriteVideo(oc.get(), cover, cover_spec)) {
        return false;
    }
    if (subtitles != nullptr && !WriteSubtitle(oc.get(), subtitles, subtitle_encoder.get(), spec)) {
        return Fail("cannot write the subtitle of " + name);
    }
    if (audio.enc && !WriteAudio(oc.get(), audio, spec)) {
        return false;
    }
    for (size_t i = 0; i < extra_audio.size(); ++i) {
        if (!WriteAudio(oc.get(), extra_audio[i], extra_specs[i])) {
            return false;
        }
        av::FreeCodecContext(extra_audio[i].enc);
    }
    // Flushes the packets still queued and writes what the format keeps for the end, such as the
    // index of an MP4 file.
    if (av_write_trailer(oc.get()) < 0) {
        return Fail("cannot finish " + name);
    }
    av::FreeCodecContext(video.enc);
    av::FreeCodecContext(second_video.enc);
    av::FreeCodecContext(audio.enc);
    av::FreeCodecContext(cover.enc);
    return true;
}

// Returns the bytes of a half-second MPEG-TS clip, or an empty string if it could not be made. The
// format is named outright, so the extension of scratch does not matter; the file stays on disk
// for the caller to remove.
std::string StreamClipBytes(const std::filesystem::path& scratch) {
    ClipSpec spec;
    spec.seconds = 0.5;
    spec.format = "mpegts";
    if (!GenerateClip(scratch, spec)) {
        return {};
    }
    std::ifstream in(scratch, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vidmill::test
