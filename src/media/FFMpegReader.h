#pragma once

#include "av/Handles.h"
#include "av/RawIdentifiers.h"
#include "media/IPluginReader.h"
#include "media/ReaderQueue.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vidmill {

// Decodes a file's streams into pictures of one size and pixel format and chunks of
// sound in the decoders' own sample format, on demand of the read operations. Packets
// of every stream are decoded and queued on the way, whatever stream was asked for.
// The owner sets the path and may preset the output description before Open; Open
// completes what was left unset from the file. Used from one thread at a time.
class FFMpegReader : public IPluginReader {
public:
    // The size and rate of what the reader delivers. Values at or below 0 (a frame rate
    // at or below 1) are taken from the file by Open; -1 when the file has no such
    // stream.
    struct OutputFormat {
        int width = -1;
        int height = -1;
        int pixelFormat = av::kRawPixelFormatBgra;
        double frameRate = 0.0;
        int channels = -1;
        int bitsPerSample = -1;
        int sampleRate = -1;
    };

    // Sound decoded from one packet is kept up to this many bytes.
    static constexpr size_t kDecodeCapacity = 3072000;

    FFMpegReader() = default;
    virtual ~FFMpegReader();
    FFMpegReader(const FFMpegReader&) = delete;
    FFMpegReader& operator=(const FFMpegReader&) = delete;

    int Open() override;
    int Close() override;
    int64_t GetDuration() override;
    int GetStreamCount() override;
    int GetStreamType(int stream) override;
    int GetPixelFormat(int ignored) override;
    int GetWidth(int ignored) override;
    int GetHeight(int ignored) override;
    double GetFrameRate(int ignored) override;
    int GetChannels(int ignored) override;
    int GetBitsPerSample(int ignored) override;
    int GetSampleRate(int ignored) override;
    int ReadAudio(int stream, uint8_t* buffer, int size, int64_t* start, int64_t* end) override;
    int ReadVideo(int stream, uint8_t* buffer, int size, int64_t* start, int64_t* end) override;
    int IsOpen() override;

    void SetPath(std::string path) { path_ = std::move(path); }
    const std::string& path() const { return path_; }
    OutputFormat& output() { return output_; }
    // The streams Open chose: the last video and the last audio stream, -1 for none.
    int videoStream() const { return videoStream_; }
    int audioStream() const { return audioStream_; }
    // The open container and its streams' decoders (none while closed): the objects
    // the reader's library log lines name.
    const AVFormatContext* container() const { return container_.get(); }
    std::vector<const AVCodecContext*> decoders() const;

private:
    // Decodes packets until the stream's queue holds an item; false when the input
    // ended with the queue still empty (or the index names no stream).
    bool FillQueue(int stream);
    void Decode(ReaderStream& record, const AVPacket* packet);
    void DecodeAudio(ReaderStream& record, const AVPacket* packet);
    void DecodeVideo(ReaderStream& record, const AVPacket* packet);
    void QueuePicture(ReaderStream& record, const AVFrame& picture);
    // Sends the end of the input to every decoder and queues what they still held.
    void DrainDecoders();
    void CompleteOutput();
    void CloseDecoders();

    std::string path_;
    OutputFormat output_;
    int videoStream_ = -1;
    int audioStream_ = -1;
    av::InputFormatPtr container_;
    std::vector<ReaderStream> streams_;
    bool inputEnded_ = false;
    av::PacketPtr packet_;
    av::FramePtr frame_;
};

}  // namespace vidmill
