/*
 * Opens media files with the FFmpeg libraries and turns them into plain values that a test can
 * compare: stream parameters, packet statistics, grey or RGB pictures, a sound level, counts of
 * frames and errors. Probe gathers its figures from headers and packets, while the picture, level
 * and count functions all run through DecodeStream, which owns demuxer and decoder and passes each
 * frame to a callback whose return value stops or continues the decoding. Mp4ColourPrimaries goes
 * past the libraries and reads the raw bytes. Each call opens the file anew, and a file that
 * cannot be opened gives an empty result, zero or -1 instead of an exception.
 */
#include "MediaProbe.h"

#include "av/AvError.h"
#include "av/CodecLock.h"
#include "av/Handles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vidmill::test {

// The first match in stream order wins. The pointer refers into streams, so it holds only while
// this result lives and its vector is not changed.
const StreamInfo* ProbeResult::Find(AVMediaType type) const {
    for (const StreamInfo& info : streams) {
        if (info.type == type) {
            return &info;
        }
    }
    return nullptr;
}

// Samples per channel in a frame over the rate: 1024 at 44100 Hz gives about 0.0232 s. An unknown
// rate gives 0 instead of a division by zero.
double AudioFrameSeconds(const StreamInfo& audio) {
    return audio.sample_rate > 0 ? static_cast<double>(audio.frame_size) / audio.sample_rate : 0.0;
}

namespace {

// A colour tag as the libraries name it, or its number when they do not (the
// field is read as the integer it holds: a number outside the enum is no enum).
template <typename Enum>
std::string TagName(const Enum& field, int count, const char* (*name)(Enum)) {
    int raw = 0;
    std::memcpy(&raw, &field, sizeof raw);
    // The range is checked before the cast. The name function may still return null for a number
    // within the range, and then the digits are used as well.
    const char* text = raw >= 0 && raw < count ? name(static_cast<Enum>(raw)) : nullptr;
    return text != nullptr ? text : std::to_string(raw);
}

}  // namespace

// Finds the box type colr directly followed by the colour type nclx; the next two bytes hold the
// primaries, high byte first, so 00 09 gives 9 (BT.2020). The result is -1 when the file cannot be
// read, has no such box or ends before both bytes.
int Mp4ColourPrimaries(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string box = "colrnclx";
    const size_t at = bytes.find(box);
    if (at == std::string::npos || at + box.size() + 2 > bytes.size()) {
        return -1;
    }
    // Through unsigned char, because a plain char may be signed and a byte from 0x80 up would then
    // turn the result negative.
    const auto high = static_cast<unsigned char>(bytes[at + box.size()]);
    const auto low = static_cast<unsigned char>(bytes[at + box.size() + 1]);
    return high << 8 | low;
}

ProbeResult Probe(const std::string& path) {
    ProbeResult result;
    AVFormatContext* raw = nullptr;
    // A failed open frees the context itself, so the handle takes ownership only after success.
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return result;
    }
    av::InputFormatPtr ic(raw);
    if (avformat_find_stream_info(ic.get(), nullptr) < 0) {
        return result;
    }
    // Set only once the stream information is there too; until then a caller gets the default
    // result.
    result.opened = true;
    result.format = ic->iformat->name;
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const AVCodecParameters* par = ic->streams[i]->codecpar;
        StreamInfo info;
        info.type = par->codec_type;
        info.codec = avcodec_get_name(par->codec_id);
        info.width = par->width;
        info.height = par->height;
        info.sample_rate = par->sample_rate;
        info.channels = par->ch_layout.nb_channels;
        info.frame_size = par->frame_size;
        info.bit_rate = par->bit_rate;
        info.sample_aspect = av_guess_sample_aspect_ratio(ic.get(), ic->streams[i], nullptr);
        // For audio streams the same field holds a sample format, whose number would name an
        // unrelated pixel format; hence the check of the type.
        if (const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format));
            format != nullptr && par->codec_type == AVMEDIA_TYPE_VIDEO) {
            info.pixel_format = format;
        }
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            info.color_primaries = TagName(par->color_primaries, AVCOL_PRI_NB, &av_color_primaries_name);
            info.color_transfer = TagName(par->color_trc, AVCOL_TRC_NB, &av_color_transfer_name);
            info.color_matrix = TagName(par->color_space, AVCOL_SPC_NB, &av_color_space_name);
            info.color_range = TagName(par->color_range, AVCOL_RANGE_NB, &av_color_range_name);
            // Records only that a matrix is present, not its angle.
            info.display_matrix =
                av_stream_get_side_data(ic->streams[i], AV_PKT_DATA_DISPLAYMATRIX, nullptr) != nullptr;
        }
        info.profile = par->profile;
        info.level = par->level;
        if (par->codec_tag != 0) {
            char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
            info.codec_tag = av_fourcc_make_string(tag, par->codec_tag);
        }
        result.streams.push_back(info);
    }
    av::PacketPtr packet = av::MakePacket();
    // Lowest timestamps per stream, in its own time base: first covers every packet with a time
    // and anchors the duration, shown leaves out discarded packets and gives the start.
    std::vector<int64_t> first(ic->nb_streams, av::kNoPts);
    std::vector<int64_t> shown(ic->nb_streams, av::kNoPts);
    while (av_read_frame(ic.get(), packet.get()) >= 0) {
        const auto index = static_cast<size_t>(packet->stream_index);
        StreamInfo& info = result.streams[index];
        const AVRational tb = ic->streams[index]->time_base;
        ++info.packets;
        info.bytes += packet->size;
        // FNV-1a over the payload: equal lists mean the same packets in the same order.
        uint64_t hash = 14695981039346656037ULL;
        for (int i = 0; i < packet->size; ++i) {
            hash = (hash ^ packet->data[i]) * 1099511628211ULL;
        }
        info.packet_hashes.push_back(hash);
        const int64_t ts = packet->pts != av::kNoPts ? packet->pts : packet->dts;
        if ((packet->flags & AV_PKT_FLAG_KEY) != 0) {
            ++info.key_packets;
            // A key packet without a time still adds an entry, which keeps key_times as long as
            // key_packets.
            info.key_times.push_back(ts != av::kNoPts ? static_cast<double>(ts) * av_q2d(tb) : 0.0);
        }
        if (ts != av::kNoPts) {
            // Packets arrive in decoding order, so with B-frames a later packet can have a lower
            // time; the minimum is kept, not the first value.
            if (first[index] == av::kNoPts || ts < first[index]) {
                first[index] = ts;
            }
            // Encoder priming before an edit list's start is not shown.
            if ((packet->flags & AV_PKT_FLAG_DISCARD) == 0 && (shown[index] == av::kNoPts || ts < shown[index])) {
                shown[index] = ts;
                info.start = static_cast<double>(ts) * av_q2d(tb);
            }
            // The largest end counts, not the last one: packets of 40 ms at 0, 80 and 40 ms end at
            // 0.04, 0.12 and 0.08 s, and the duration stays 0.12.
            const double end = static_cast<double>(ts - first[index] + packet->duration) * av_q2d(tb);
            info.duration = std::max(info.duration, end);
        }
        av_packet_unref(packet.get());
    }
    return result;
}

namespace {

// Decodes the first stream of the type; calls take(frame) until it returns true. Each
// packet the decoder refuses, each error it returns and each picture it marks as
// damaged adds one to *errors when given.
template <typename Take>
void DecodeStream(const std::string& path, AVMediaType type, Take take, int* errors = nullptr) {
    // Lets the code below count without testing the pointer. The early returns leave the count
    // alone and never call take, so zero errors with zero frames can also mean that nothing was
    // opened.
    int ignored = 0;
    int& failures = errors != nullptr ? *errors : ignored;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return;
    }
    av::InputFormatPtr ic(raw);
    if (avformat_find_stream_info(ic.get(), nullptr) < 0) {
        return;
    }
    // With several streams of the type the library's own ranking chooses, which need not give the
    // lowest index.
    const int index = av_find_best_stream(ic.get(), type, -1, -1, nullptr, 0);
    if (index < 0) {
        return;
    }
    AVStream* st = ic->streams[index];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    av::CodecContextPtr dec(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(dec.get(), st->codecpar);
    // The decoder needs this unit to correct timestamps, for example when it trims priming samples
    // from audio.
    dec->pkt_timebase = st->time_base;
    if (av::OpenCodecContext(dec.get(), codec, nullptr) < 0) {
        return;
    }
    av::PacketPtr packet = av::MakePacket();
    av::FramePtr frame = av::MakeFrame();
    bool done = false;
    // One packet can yield no frame, one or several, so this empties the decoder until it asks for
    // input or ends. Once take has returned true, it does nothing more.
    auto drain = [&] {
        int got = 0;
        while (!done && (got = avcodec_receive_frame(dec.get(), frame.get())) >= 0) {
            if (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
                ++failures;
            }
            const int64_t ts = frame->best_effort_timestamp;
            done = take(frame.get(), ts == av::kNoPts ? 0.0 : static_cast<double>(ts) * av_q2d(st->time_base));
            av_frame_unref(frame.get());
        }
        // EAGAIN (more input needed) and end of file are the normal ways out of the loop, not
        // failures.
        if (got < 0 && got != av::ErrorFromErrno(EAGAIN) && got != av::kErrorEof) {
            ++failures;
        }
    };
    while (!done && av_read_frame(ic.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            if (avcodec_send_packet(dec.get(), packet.get()) < 0) {
                ++failures;
            }
            // Draining after every packet makes room in the decoder for the next one.
            drain();
        }
        av_packet_unref(packet.get());
    }
    // A null packet starts the flush: pictures held back for reordering come out only now.
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    av::FreeCodecContext(dec);
}

// The Y plane of a picture as coded (limited range: black is 16), whatever the format.
Picture LumaOf(const AVFrame* frame) {
    Picture picture;
    picture.width = frame->width;
    picture.height = frame->height;
    picture.luma.resize(static_cast<size_t>(frame->width * frame->height));
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    // True when the first component can be copied as it is: 8 bits, one byte apart, as in yuv420p
    // or NV12. Ten-bit and packed formats such as YUYV take the conversion below.
    const bool yuv =
        (desc->flags & AV_PIX_FMT_FLAG_RGB) == 0 && desc->comp[0].depth == 8 && desc->comp[0].step == 1;
    if (yuv) {
        // Row by row, since linesize can be larger than the width through padding, while luma is
        // packed without gaps.
        for (int y = 0; y < frame->height; ++y) {
            std::copy_n(frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0], frame->width,
                        picture.luma.begin() + static_cast<ptrdiff_t>(y) * frame->width);
        }
        return picture;
    }
    SwsContext* sws = sws_getContext(frame->width, frame->height, format, frame->width, frame->height,
                                     AV_PIX_FMT_GRAY8, SWS_POINT, nullptr, nullptr, nullptr);
    uint8_t* dst[4] = {picture.luma.data(), nullptr, nullptr, nullptr};
    int lines[4] = {frame->width, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, lines);
    sws_freeContext(sws);
    return picture;
}

}  // namespace

Picture DecodePicture(const std::string& path, double at_seconds) {
    Picture picture;
    DecodeStream(path, AVMEDIA_TYPE_VIDEO, [&](AVFrame* frame, double time) {
        // Takes the first picture at or after the wanted time: at 25 fps, 0.05 gives the one at
        // 0.08. The microsecond of tolerance keeps rounding from skipping an exact match. A time
        // past the end leaves the picture empty.
        if (time + 1e-6 < at_seconds) {
            return false;
        }
        picture = LumaOf(frame);
        return true;
    });
    return picture;
}

std::vector<Picture> DecodePictures(const std::string& path) {
    std::vector<Picture> pictures;
    DecodeStream(path, AVMEDIA_TYPE_VIDEO, [&](AVFrame* frame, double time) {
        pictures.push_back(LumaOf(frame));
        pictures.back().time = time;
        // Never stops early, so the pictures held until the flush are included.
        return false;
    });
    return pictures;
}

RgbPicture DecodeRgbPicture(const std::string& path) {
    RgbPicture picture;
    DecodeStream(path, AVMEDIA_TYPE_VIDEO, [&](AVFrame* frame, double) {
        picture.width = frame->width;
        picture.height = frame->height;
        picture.rgb.resize(static_cast<size_t>(frame->width * frame->height * 3));
        SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                         frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr,
                                         nullptr);
        // Everything not tagged BT.709, untagged pictures included, is converted with the BT.601
        // matrix.
        const int matrix = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
        const int full_range = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        // Must come before sws_scale to take effect. The output is full range; brightness 0 and 1
        // << 16 for contrast and saturation (1.0 in 16.16 fixed point) change nothing.
        sws_setColorspaceDetails(sws, sws_getCoefficients(matrix), full_range, sws_getCoefficients(matrix), 1, 0,
                                 1 << 16, 1 << 16);
        uint8_t* dst[4] = {picture.rgb.data(), nullptr, nullptr, nullptr};
        int lines[4] = {frame->width * 3, 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, lines);
        sws_freeContext(sws);
        // Ends the decoding after the first picture.
        return true;
    });
    return picture;
}

// The root mean square over the samples of all channels, on a scale where full level is 1: a sine
// with peak 1.0 gives about 0.707, one with peak 0.5 about 0.354.
double AudioLevel(const std::string& path) {
    double sum = 0.0;
    int64_t count = 0;
    DecodeStream(path, AVMEDIA_TYPE_AUDIO, [&](AVFrame* frame, double /*time*/) {
        const auto format = static_cast<AVSampleFormat>(frame->format);
        const int channels = frame->ch_layout.nb_channels;
        const bool planar = av_sample_fmt_is_planar(format) != 0;
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < frame->nb_samples; ++i) {
                // Planar audio has one plane per channel; packed audio interleaves them in plane
                // 0, where sample 3 of channel 1 in stereo is slot 3 * 2 + 1 = 7.
                const int plane = planar ? c : 0;
                const int slot = planar ? i : i * channels + c;
                double v = 0.0;
                // The packed equivalent lets planar and packed layouts share one case per sample
                // type.
                switch (av_get_packed_sample_fmt(format)) {
                case AV_SAMPLE_FMT_S16:
                    v = reinterpret_cast<const int16_t*>(frame->extended_data[plane])[slot] / 32768.0;
                    break;
                case AV_SAMPLE_FMT_FLT:
                    v = reinterpret_cast<const float*>(frame->extended_data[plane])[slot];
                    break;
                case AV_SAMPLE_FMT_S32:
                    v = reinterpret_cast<const int32_t*>(frame->extended_data[plane])[slot] / 2147483648.0;
                    break;
                // Samples of other types add nothing to the sum but are counted, so a stream of
                // them gives 0.0.
                default:
                    break;
                }
                sum += v * v;
                ++count;
            }
        }
        return false;
    });
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

// Decodes the stream to its end. A picture marked as damaged counts both as a frame and as an
// error.
DecodeTally CountDecoded(const std::string& path, AVMediaType type) {
    DecodeTally tally;
    DecodeStream(
        path, type,
        [&tally](const AVFrame*, double) {
            ++tally.frames;
            return false;
        },
        &tally.errors);
    return tally;
}

}  // namespace vidmill::test
