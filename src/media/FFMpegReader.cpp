/*
 * Opens a media file with one decoder per stream and hands out sound and pictures as plain bytes
 * with start and end times in microseconds. A read call asks FillQueue for an item of its stream;
 * that reads packets in file order and decodes each into the queue of the stream it belongs to,
 * until the wanted queue has something. Items of other streams wait in their queues for their own
 * reads. One packet and one frame are shared by all streams, so each is unreferenced after use.
 * container_ is set only by a complete Open and marks the reader as open.
 */
#include "media/FFMpegReader.h"

#include "av/AvError.h"
#include "av/CodecLock.h"
#include "media/MediaFile.h"
#include "media/ProbeMediaInfo.h"

#include <algorithm>
#include <cstring>

namespace vidmill {
namespace {

constexpr AVRational kMicroseconds{1, 1000000};

// A stream time in microseconds, truncated toward zero.
int64_t ToMicroseconds(int64_t time, AVRational time_base) {
    // For example, 3003 ticks of 1/90000 s are 33366.67 and become 33366.
    return av_rescale_q_rnd(time, time_base, kMicroseconds, AV_ROUND_ZERO);
}

// The stream's decoder, opened under the codec lock; null when there is none or it
// cannot be opened.
av::CodecContextPtr OpenStreamDecoder(const AVStream& stream) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    av::CodecContextPtr decoder(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0) {
        return nullptr;
    }
    // Tells the decoder the unit of the packets' times, which the codec parameters do not carry.
    decoder->pkt_timebase = stream.time_base;
    if (av::OpenCodecContext(decoder.get(), codec, nullptr) < 0) {
        av::FreeCodecContext(decoder);
    }
    return decoder;
}

}  // namespace

FFMpegReader::~FFMpegReader() { Close(); }

int FFMpegReader::Open() {
    // A second Open keeps the open file and its read position.
    if (container_) {
        return 0;
    }
    av::InputFormatPtr container = OpenMediaFile(path_);
    if (!container) {
        return -1;
    }
    std::vector<ReaderStream> streams(container->nb_streams);
    bool every_decoder = true;
    videoStream_ = -1;
    audioStream_ = -1;
    for (unsigned i = 0; i < container->nb_streams; ++i) {
        AVStream* stream = container->streams[i];
        streams[i].stream = stream;
        streams[i].decoder = OpenStreamDecoder(*stream);
        // One stream without a usable decoder, whatever its type, makes the whole Open fail.
        every_decoder = every_decoder && streams[i].decoder != nullptr;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            // The last stream of a type wins: with sound in streams 1 and 2, audioStream_ ends as
            // 2.
            videoStream_ = static_cast<int>(i);
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            audioStream_ = static_cast<int>(i);
        }
    }
    streams_ = std::move(streams);
    packet_ = av::MakePacket();
    frame_ = av::MakeFrame();
    if (!every_decoder || !packet_ || !frame_) {
        // The records point at streams inside the local container, which is freed on return, so
        // they are cleared first.
        CloseDecoders();
        return -1;
    }
    container_ = std::move(container);
    inputEnded_ = false;
    CompleteOutput();
    return 0;
}

// Fills in only the output values that are not set yet, from the chosen video and audio streams,
// or -1 where there is no such stream. A frame rate of 1 or less counts as not set. Close does not
// reset these values.
void FFMpegReader::CompleteOutput() {
    const ReaderStream* video = videoStream_ >= 0 ? &streams_[static_cast<size_t>(videoStream_)] : nullptr;
    const ReaderStream* audio = audioStream_ >= 0 ? &streams_[static_cast<size_t>(audioStream_)] : nullptr;
    if (output_.width <= 0) {
        output_.width = video != nullptr ? video->decoder->width : -1;
    }
    if (output_.height <= 0) {
        output_.height = video != nullptr ? video->decoder->height : -1;
    }
    if (output_.frameRate <= 1.0) {
        output_.frameRate = video != nullptr ? StreamFrameRate(*video->stream, video->decoder.get()) : -1.0;
    }
    if (output_.channels <= 0) {
        output_.channels = audio != nullptr ? audio->decoder->ch_layout.nb_channels : -1;
    }
    if (output_.bitsPerSample <= 0) {
        output_.bitsPerSample = audio != nullptr ? av_get_bytes_per_sample(audio->decoder->sample_fmt) * 8 : -1;
    }
    if (output_.sampleRate <= 0) {
        output_.sampleRate = audio != nullptr ? audio->decoder->sample_rate : -1;
    }
}

int FFMpegReader::Close() {
    // The decoders and stream records go before the container that the records point into. Closing
    // twice does no harm.
    CloseDecoders();
    container_.reset();
    packet_.reset();
    frame_.reset();
    inputEnded_ = false;
    return 0;
}

void FFMpegReader::CloseDecoders() {
    for (ReaderStream& record : streams_) {
        av::FreeCodecContext(record.decoder);
    }
    // This also drops decoded items that nobody has read.
    streams_.clear();
}

// The pointers are borrowed and end with Close.
std::vector<const AVCodecContext*> FFMpegReader::decoders() const {
    std::vector<const AVCodecContext*> contexts;
    for (const ReaderStream& record : streams_) {
        if (record.decoder) {
            contexts.push_back(record.decoder.get());
        }
    }
    return contexts;
}

int64_t FFMpegReader::GetDuration() {
    // FFmpeg gives a container's duration in microseconds already, so it needs no conversion; 0
    // stands for unknown or closed.
    return container_ && container_->duration != av::kNoPts ? container_->duration : 0;
}

int FFMpegReader::GetStreamCount() { return container_ ? static_cast<int>(streams_.size()) : 0; }

int FFMpegReader::GetStreamType(int stream) {
    if (!container_ || stream < 0 || stream >= GetStreamCount()) {
        return -1;
    }
    return av::RawMediaType(streams_[static_cast<size_t>(stream)].stream->codecpar->codec_type);
}

// These getters ignore the stream number: all streams share one set of output values.
int FFMpegReader::GetPixelFormat(int) { return output_.pixelFormat; }
int FFMpegReader::GetWidth(int) { return output_.width; }
int FFMpegReader::GetHeight(int) { return output_.height; }
double FFMpegReader::GetFrameRate(int) { return output_.frameRate; }
int FFMpegReader::GetChannels(int) { return output_.channels; }
int FFMpegReader::GetBitsPerSample(int) { return output_.bitsPerSample; }
int FFMpegReader::GetSampleRate(int) { return output_.sampleRate; }
// 0 means open and -1 closed, so the result does not work as a truth value.
int FFMpegReader::IsOpen() { return container_ ? 0 : -1; }

// Makes sure the stream's queue has an item at its front. False when the reader is closed, the
// number is out of range, or the input has ended and nothing is left. A stream that is neither
// sound nor video never gets an item, so asking for one runs to the end of the input.
bool FFMpegReader::FillQueue(int stream) {
    if (!container_ || stream < 0 || stream >= GetStreamCount()) {
        return false;
    }
    const ReaderStream& wanted = streams_[static_cast<size_t>(stream)];
    while (wanted.queue.empty()) {
        if (inputEnded_) {
            return false;
        }
        const int read = av_read_frame(container_.get(), packet_.get());
        if (read == av::ErrorFromErrno(EAGAIN)) {
            continue;
        }
        // Any other read error counts as the end of the input. Draining may still fill the wanted
        // queue, so the loop checks it again before giving up; inputEnded_ makes this happen once.
        if (read < 0) {
            inputEnded_ = true;
            DrainDecoders();
            continue;
        }
        // Some containers reveal new streams while being read; those have no record here, and
        // their packets are skipped.
        if (packet_->stream_index >= 0 && packet_->stream_index < GetStreamCount()) {
            Decode(streams_[static_cast<size_t>(packet_->stream_index)], packet_.get());
        }
        av_packet_unref(packet_.get());
    }
    return true;
}

void FFMpegReader::DrainDecoders() {
    for (ReaderStream& record : streams_) {
        // A null packet tells a decoder that no more input comes, so that it gives up the frames
        // it still holds.
        Decode(record, nullptr);
    }
}

void FFMpegReader::Decode(ReaderStream& record, const AVPacket* packet) {
    switch (record.stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
        DecodeAudio(record, packet);
        break;
    case AVMEDIA_TYPE_VIDEO:
        DecodeVideo(record, packet);
        break;
    default:
        break;  // other streams' packets are dropped
    }
}

// Joins all the frames that one packet yields into one chunk, timed by the stream's sample clock
// rather than by the packet's own times.
void FFMpegReader::DecodeAudio(ReaderStream& record, const AVPacket* packet) {
    if (avcodec_send_packet(record.decoder.get(), packet) < 0) {
        return;
    }
    DecodedItem chunk;
    bool failed = false;
    int64_t samples = 0;
    for (;;) {
        const int received = avcodec_receive_frame(record.decoder.get(), frame_.get());
        if (received < 0) {
            // EAGAIN (more input wanted) and end of file (fully drained) are the normal ways out
            // of this loop.
            failed = received != av::ErrorFromErrno(EAGAIN) && received != av::kErrorEof;
            break;
        }
        // The clock counts samples, so the chunks' times follow one another without
        // gaps and without rounding drift; a new rate starts a new count.
        if (frame_->sample_rate != record.sampleRate) {
            record.clockBase = record.clockEnd;
            record.samples = 0;
            record.sampleRate = frame_->sample_rate;
        }
        // A frame is counted only when its samples were appended, which keeps the clock in step
        // with the bytes.
        if (AppendInterleavedSamples(*frame_, chunk.bytes, kDecodeCapacity) > 0) {
            samples += frame_->nb_samples;
        }
        av_frame_unref(frame_.get());
    }
    if (failed || chunk.bytes.empty() || record.sampleRate <= 0) {
        return;  // a decoding error abandons the packet's sound
    }
    record.clockStart = record.clockEnd;
    record.samples += samples;
    // Computed from the total count each time: at 44100 Hz and a base of 0, chunks of 1024 samples
    // end at 23219 and 46439, where adding up rounded lengths would give 46438.
    record.clockEnd = record.clockBase + record.samples * 1000000 / record.sampleRate;
    chunk.start = record.clockStart;
    chunk.end = record.clockEnd;
    record.queue.push_back(std::move(chunk));
}

void FFMpegReader::DecodeVideo(ReaderStream& record, const AVPacket* packet) {
    if (avcodec_send_packet(record.decoder.get(), packet) < 0) {
        return;
    }
    // Unlike with sound, pictures received before an error stay queued.
    while (avcodec_receive_frame(record.decoder.get(), frame_.get()) >= 0) {
        QueuePicture(record, *frame_);
        av_frame_unref(frame_.get());
    }
}

// Scales a decoded picture to the output size and pixel format and queues it with its times.
void FFMpegReader::QueuePicture(ReaderStream& record, const AVFrame& picture) {
    // A picture starts at the decoding time of the packet that completed it (pictures
    // the decoder gives up at the end carry none and use their presentation time).
    const AVRational time_base = record.stream->time_base;
    const int64_t time = picture.pkt_dts != av::kNoPts ? picture.pkt_dts : picture.best_effort_timestamp;
    const int64_t start = time != av::kNoPts ? ToMicroseconds(time, time_base) : 0;
    record.clockStart = start;
    const AVRational rate = record.decoder->framerate;
    if (picture.pkt_duration > 0) {
        record.clockEnd = start + ToMicroseconds(picture.pkt_duration, time_base);
    } else if (rate.num > 0 && rate.den > 0) {
        // For a rate of 30000/1001 a picture lasts 33366 microseconds. The 64-bit factor comes
        // first to keep the product from overflowing.
        record.clockEnd = start + int64_t{1000000} * rate.den / rate.num;
    }
    const AVPixelFormat format = av::PixelFormatFromRaw(output_.pixelFormat);
    // The alignment of 1 packs the rows without padding; av_image_fill_arrays below must use the
    // same value to match this size.
    const int size = av_image_get_buffer_size(format, output_.width, output_.height, 1);
    if (size <= 0) {
        return;
    }
    // sws_getCachedContext returns the old scaler when nothing changed, or frees it and makes a
    // new one, as when the picture size changes midway. The handle must therefore let go of it
    // first, or it would be freed twice.
    record.scaler.reset(sws_getCachedContext(record.scaler.release(), picture.width, picture.height,
                                             static_cast<AVPixelFormat>(picture.format), output_.width,
                                             output_.height, format, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!record.scaler) {
        return;
    }
    DecodedItem item;
    item.start = start;
    item.end = record.clockEnd;
    item.bytes.resize(static_cast<size_t>(size));
    uint8_t* planes[4] = {};
    int line_sizes[4] = {};
    // The planes point into item.bytes, so the buffer has its final size before this and must not
    // be resized until the scaling is done.
    if (av_image_fill_arrays(planes, line_sizes, item.bytes.data(), format, output_.width, output_.height, 1) < 0) {
        return;
    }
    sws_scale(record.scaler.get(), picture.data, picture.linesize, 0, picture.height, planes, line_sizes);
    record.queue.push_back(std::move(item));
}

// Returns the bytes copied, at most one chunk per call, or 0 with the times untouched when there
// is nothing to give. A chunk is cut at exactly the size asked for, so whole sample frames come
// out only if the size is a multiple of one.
int FFMpegReader::ReadAudio(int stream, uint8_t* buffer, int size, int64_t* start, int64_t* end) {
    if (size <= 0 || !FillQueue(stream)) {
        return 0;
    }
    std::deque<DecodedItem>& queue = streams_[static_cast<size_t>(stream)].queue;
    DecodedItem& chunk = queue.front();
    const size_t remaining = chunk.Remaining();
    const uint8_t* data = chunk.bytes.data() + chunk.offset;
    if (static_cast<size_t>(size) < remaining) {
        // A share of the chunk: its time in proportion to its bytes.
        const int64_t share = (chunk.end - chunk.start) * size / static_cast<int64_t>(remaining);
        std::memcpy(buffer, data, static_cast<size_t>(size));
        *start = chunk.start;
        *end = chunk.start + share;
        chunk.offset += static_cast<size_t>(size);
        // Start and offset move together, so the rest keeps its proportion: of 4000 bytes lasting
        // 20000 microseconds, a read of 1000 covers 0 to 5000, and the next 1000 of the remaining
        // 3000 cover 5000 to 10000.
        chunk.start += share;
        return size;
    }
    std::memcpy(buffer, data, remaining);
    *start = chunk.start;
    *end = chunk.end;
    // Popped last, because chunk and data refer to the front item.
    queue.pop_front();
    return static_cast<int>(remaining);
}

int FFMpegReader::ReadVideo(int stream, uint8_t* buffer, int size, int64_t* start, int64_t* end) {
    if (size <= 0 || !FillQueue(stream)) {
        return 0;
    }
    std::deque<DecodedItem>& queue = streams_[static_cast<size_t>(stream)].queue;
    const DecodedItem& picture = queue.front();
    // Each call uses up one picture. A buffer that is too small gets its first bytes and the rest
    // is dropped, so it should hold a whole picture.
    const size_t count = std::min(picture.bytes.size(), static_cast<size_t>(size));
    std::memcpy(buffer, picture.bytes.data(), count);
    *start = picture.start;
    *end = picture.end;
    queue.pop_front();
    return static_cast<int>(count);
}

}  // namespace vidmill
