/*
 * Turns a media file's headers into one MediaInfo record and fills in missing bit rates by reading
 * packets. The stream loop describes each stream as it comes, so a later one overwrites an earlier
 * one of its type, and notes the index of the last video and audio stream. The bit-rate step needs
 * those indexes, the rates already in the record, and its duration and file size, so it runs after
 * them. It also uses up packets of the open container, so nothing reads packets after it. The
 * record is built aside and reaches the caller only on success.
 */
#include "media/ProbeMediaInfo.h"

#include "av/AvError.h"
#include "av/ColourTags.h"
#include "av/MediaFormats.h"
#include "av/PictureOrientation.h"
#include "media/MediaFile.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace vidmill {
namespace {

// Bits per sample of the uncompressed PCM codecs, whose bit rate follows from their
// sample rate and channel count; 0 for every other codec.
int PcmBitsPerSample(AVCodecID codec) {
    // These are stored sizes, which is what a bit rate counts: mu-law and A-law take 8 bits in the
    // file although they decode to 16-bit samples.
    switch (codec) {
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_U16LE:
    case AV_CODEC_ID_PCM_U16BE:
    case AV_CODEC_ID_PCM_S16LE_PLANAR:
        return 16;
    case AV_CODEC_ID_PCM_S8:
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_MULAW:
    case AV_CODEC_ID_PCM_ALAW:
    case AV_CODEC_ID_PCM_ZORK:
        return 8;
    case AV_CODEC_ID_PCM_S32LE:
    case AV_CODEC_ID_PCM_S32BE:
    case AV_CODEC_ID_PCM_U32LE:
    case AV_CODEC_ID_PCM_U32BE:
    case AV_CODEC_ID_PCM_F32BE:
    case AV_CODEC_ID_PCM_F32LE:
        return 32;
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_U24LE:
    case AV_CODEC_ID_PCM_U24BE:
    case AV_CODEC_ID_PCM_S24DAUD:
        return 24;
    case AV_CODEC_ID_PCM_F64BE:
    case AV_CODEC_ID_PCM_F64LE:
        return 64;
    default:
        return 0;
    }
}

// A negative rate becomes 0, which the record reads as unknown; 3,000,000,000 becomes
// 2,147,483,647 instead of wrapping round.
int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int>::max()));
}

// The libraries' name functions return null for values they do not know, and a std::string must
// not be built from null.
std::string OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Sets every video field on each call, so nothing of an earlier video stream stays mixed into the
// record.
void DescribeVideo(const AVStream& stream, MediaInfo& info) {
    const AVCodecParameters& par = *stream.codecpar;
    info.hasVideo = 1;
    info.videoCodec = StreamCodecName(par);
    info.frameRate = static_cast<float>(StreamFrameRate(stream));
    info.width = par.width;
    info.height = par.height;
    // The container's pixel shape wins over the codec's; a numerator of 0 means the container
    // gives none.
    const AVRational aspect = stream.sample_aspect_ratio.num > 0 ? stream.sample_aspect_ratio : par.sample_aspect_ratio;
    info.sampleAspectNum = aspect.num;
    info.sampleAspectDen = aspect.den;
    const av::PictureOrientation orientation = av::StreamOrientation(stream);
    info.rotation = orientation.clockwise;
    info.mirrored = orientation.mirrored ? 1 : 0;
    const AVPixelFormat format = av::PixelFormatOf(par.format);
    info.pixelFormat = OrEmpty(av_get_pix_fmt_name(format));
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    // Only the first component counts: yuv420p10le gives 10, and rgb565le gives 5 although its
    // green has 6. An unknown format has no descriptor and gives 0.
    info.bitDepth = descriptor != nullptr && descriptor->nb_components > 0 ? descriptor->comp[0].depth : 0;
    // "unknown" and "reserved" say no more than an empty field; neither does a
    // value the libraries do not name.
    auto named = [](const char* name, bool specified) { return specified && name != nullptr ? name : ""; };
    const av::ColourTags tags = av::ReadColourTags(par);
    info.colorPrimaries = named(av_color_primaries_name(tags.primaries), tags.primaries != AVCOL_PRI_UNSPECIFIED);
    info.colorTransfer = named(av_color_transfer_name(tags.transfer), tags.transfer != AVCOL_TRC_UNSPECIFIED);
    info.colorMatrix = named(av_color_space_name(tags.matrix), tags.matrix != AVCOL_SPC_UNSPECIFIED);
    info.colorRange = named(av_color_range_name(tags.range), tags.range != AVCOL_RANGE_UNSPECIFIED);
    info.videoBitRate = ClampToInt(par.bit_rate);
    info.videoProfile = par.profile;
    info.videoLevel = par.level;
    // Any of the four field orders counts as interlaced; an unknown order is reported as 0, like
    // progressive.
    info.interlaced = par.field_order != AV_FIELD_UNKNOWN && par.field_order != AV_FIELD_PROGRESSIVE ? 1 : 0;
}

void DescribeAudio(const AVStream& stream, MediaInfo& info) {
    const AVCodecParameters& par = *stream.codecpar;
    const AVSampleFormat format = av::SampleFormatOf(par.format);
    info.hasAudio = 1;
    info.audioCodec = StreamCodecName(par);
    info.sampleRate = par.sample_rate;
    // An unknown sample format has 0 bytes per sample and so gives 0; planar float (fltp) gives 4
    // * 8 = 32.
    info.bitsPerSample = av_get_bytes_per_sample(format) * 8;
    info.channels = par.ch_layout.nb_channels;
    info.sampleFormat = OrEmpty(av_get_sample_fmt_name(format));
    const int pcm_bits = PcmBitsPerSample(par.codec_id);
    // For PCM the computed rate replaces the header's: 48000 Hz * 2 channels * 16 bits =
    // 1,536,000. The product starts as 64 bits so that it is clamped rather than overflowing an
    // int.
    info.audioBitRate = pcm_bits > 0 ? ClampToInt(int64_t{par.sample_rate} * par.ch_layout.nb_channels * pcm_bits)
                                     : ClampToInt(par.bit_rate);
}

// Source time the packets of a stream are read for when its header gives no bit rate.
constexpr double kMeasuredSeconds = 20.0;
// Bounds the reading when no stream reaches the time limit, for instance when packets carry no
// times. Video at 25 packets a second with 1024-sample sound at 48 kHz needs only about 1,440
// packets for 20 seconds.
constexpr int kMeasuredPackets = 20000;

// The bit rate of a stream measured from its packets: their bytes over the time they
// span. 0 when they span no time.
struct PacketTally {
    int64_t bytes = 0;
    int64_t first = av::kNoPts;
    int64_t end = av::kNoPts;
    // With a 1/90000 time base, first 0 and end 1,800,000 give 20 seconds. A lone packet without a
    // duration spans nothing and gives 0, which callers must not divide by.
    double Seconds(AVRational timeBase) const {
        return first == av::kNoPts || end <= first ? 0.0 : static_cast<double>(end - first) * av_q2d(timeBase);
    }
};

// Streams whose header says nothing of their bit rate (Matroska, streams from a TS)
// get one measured over the first seconds of their packets; a video stream that is
// the file's only one with an unknown rate gets the whole file's rate less the others'
// instead, which holds for its whole length (but for transport and program streams).
void MeasureBitRates(AVFormatContext& container, int videoIndex, int audioIndex, MediaInfo& info) {
    // A rate of 0 is how the describing step leaves an unknown one; an index of -1 means there is
    // no such stream.
    const bool video = videoIndex >= 0 && info.videoBitRate == 0;
    const bool audio = audioIndex >= 0 && info.audioBitRate == 0;
    if (!video && !audio) {
        return;
    }
    // Streams that need no measuring are tallied too: their bytes later tell whether they carry
    // data.
    std::vector<PacketTally> tallies(container.nb_streams);
    const av::PacketPtr packet = av::MakePacket();
    if (!packet) {
        return;
    }
    // End of file and a read error both just end the loop; what was tallied until then is used.
    for (int count = 0; count < kMeasuredPackets && av_read_frame(&container, packet.get()) >= 0; ++count) {
        const auto index = static_cast<size_t>(packet->stream_index);
        const int64_t time = packet->pts != av::kNoPts ? packet->pts : packet->dts;
        bool enough = false;
        if (index < tallies.size() && time != av::kNoPts) {
            PacketTally& tally = tallies[index];
            // A packet without any time is left out with its bytes, so that bytes and span
            // describe the same packets.
            tally.bytes += packet->size;
            // Packets come in decoding order, so with B-frames the earliest and latest picture
            // times need not belong to the first and last packet.
            tally.first = tally.first == av::kNoPts ? time : std::min(tally.first, time);
            tally.end = std::max(tally.end, time + std::max<int64_t>(packet->duration, 0));
            // The first stream to span the limit ends the reading for all. The others may have
            // covered less, which is why each rate is divided by its own stream's span.
            enough = tally.Seconds(container.streams[index]->time_base) >= kMeasuredSeconds;
        }
        // The one packet is reused, so its data is released on every round, before the loop can be
        // left.
        av_packet_unref(packet.get());
        if (enough) {
            break;
        }
    }
    // 500,000 bytes over 20 seconds give 200,000 bits per second.
    auto measured = [&container, &tallies](int index) {
        const double seconds = tallies[static_cast<size_t>(index)].Seconds(container.streams[index]->time_base);
        return seconds > 0.0 ? ClampToInt(static_cast<int64_t>(
                                   static_cast<double>(tallies[static_cast<size_t>(index)].bytes) * 8.0 / seconds))
                             : 0;
    };
    // Must come before the video part, which subtracts this rate from the file's.
    if (audio) {
        info.audioBitRate = measured(audioIndex);
    }
    if (!video) {
        return;
    }
    const double seconds = info.duration / 1e6;
    int64_t others = 0;
    int unknown = 0;
    for (unsigned i = 0; i < container.nb_streams; ++i) {
        if (static_cast<int>(i) == videoIndex) {
            continue;
        }
        const int64_t declared = container.streams[i]->codecpar->bit_rate;
        const int64_t rate = static_cast<int>(i) == audioIndex ? info.audioBitRate : declared;
        others += rate;
        // A stream without a rate counts as unknown only if its packets were seen; one that showed
        // no data does not block the whole-file method.
        unknown += rate > 0 || tallies[i].bytes == 0 ? 0 : 1;
    }
    // Transport and program streams spend a large part of a small stream's bytes on
    // their own packets: their file size says too little of the stream's.
    const bool packetised = (container.iformat->flags & AVFMT_TS_DISCONT) != 0;
    // 0 rules the whole-file method out, since the test below needs more than the others' sum.
    const double whole = seconds > 0.0 && info.fileSize > 0 && !packetised
                             ? static_cast<double>(info.fileSize) * 8.0 / seconds
                             : 0.0;
    // A 15,000,000-byte file of 60 seconds has 2,000,000 bits per second; less 128,000 for the
    // sound, the video gets 1,872,000, container overhead included.
    info.videoBitRate = unknown == 0 && whole > static_cast<double>(others)
                            ? ClampToInt(static_cast<int64_t>(whole) - others)
                            : measured(videoIndex);
}

bool Printable(unsigned byte) { return byte >= 0x20 && byte < 0x7F; }

}  // namespace

// The decoder's name comes first, so the result depends on which decoders the linked library holds
// and can differ from the codec's own name.
std::string StreamCodecName(const AVCodecParameters& parameters) {
    if (const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id)) {
        return decoder->name;
    }
    if (parameters.codec_id == AV_CODEC_ID_MPEG2TS) {
        return "mpeg2ts";
    }
    if (parameters.codec_id != AV_CODEC_ID_NONE) {
        if (const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters.codec_id)) {
            return descriptor->name;
        }
    }
    const unsigned tag = parameters.codec_tag;
    // The tag's first character is its lowest byte: 0x31637661 reads "avc1".
    const unsigned bytes[4] = {tag & 0xFF, (tag >> 8) & 0xFF, (tag >> 16) & 0xFF, tag >> 24};
    char text[32];
    if (Printable(bytes[0]) && Printable(bytes[1]) && Printable(bytes[2]) && Printable(bytes[3])) {
        std::snprintf(text, sizeof text, "%c%c%c%c / 0x%04X", bytes[0], bytes[1], bytes[2], bytes[3], tag);
    } else {
        std::snprintf(text, sizeof text, "0x%04x", tag);
    }
    return text;
}

double StreamFrameRate(const AVStream& stream, const AVCodecContext* decoder) {
    if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        return -1.0;
    }
    // Both halves are checked, since a zero in either would give a rate of 0 or a division by
    // zero.
    if (stream.r_frame_rate.num != 0 && stream.r_frame_rate.den != 0) {
        return av_q2d(stream.r_frame_rate);
    }
    if (stream.time_base.num != 0 && stream.time_base.den != 0) {
        return av_q2d(av_inv_q(stream.time_base));
    }
    if (decoder != nullptr && decoder->time_base.num != 0 && decoder->time_base.den != 0) {
        return av_q2d(av_inv_q(decoder->time_base));
    }
    return -1.0;
}

int ProbeMediaInfo(const std::string& path, MediaInfo& out, std::string* reason, const std::atomic<bool>* stop) {
    const av::InputFormatPtr container = OpenMediaFile(path, reason, stop);
    if (!container) {
        return -1;
    }
    MediaInfo info;
    info.duration = container->duration == av::kNoPts || container->duration < 0
                        ? 0.0
                        : static_cast<double>(container->duration);
    // Inputs without an I/O context, or whose size cannot be told (a negative result), get 0,
    // which also keeps the rate measuring from using the file size.
    info.fileSize = container->pb != nullptr ? std::max<int64_t>(avio_size(container->pb), 0) : 0;
    const AVInputFormat& format = *container->iformat;
    info.formatName = format.long_name != nullptr && format.long_name[0] != '\0' ? format.long_name : format.name;
    int videoIndex = -1;
    int audioIndex = -1;
    for (unsigned i = 0; i < container->nb_streams; ++i) {
        const AVStream& stream = *container->streams[i];
        switch (stream.codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            DescribeVideo(stream, info);
            videoIndex = static_cast<int>(i);
            break;
        case AVMEDIA_TYPE_AUDIO:
            DescribeAudio(stream, info);
            audioIndex = static_cast<int>(i);
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            info.hasSubtitle = 1;
            info.subtitleCodec = StreamCodecName(*stream.codecpar);
            break;
        default:
            break;
        }
    }
    MeasureBitRates(*container, videoIndex, audioIndex, info);
    // A stop while the packets were measured leaves the rates short: nothing is kept.
    if (stop != nullptr && stop->load()) {
        return -1;
    }
    out = std::move(info);
    return 0;
}

}  // namespace vidmill
