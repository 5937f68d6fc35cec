#pragma once

#include <cstdint>

namespace vidmill {

// The decoded-frame source that the RealMedia producer's input plug-in calls through
// this table of operations. The plug-in is not part of this program, so the order of
// the declarations, their argument lists and their results are a calling contract:
// never reorder, insert or remove one. Media types and pixel formats are the raw
// numbers of av/RawIdentifiers.h; times are microseconds. Arguments named "ignored"
// are accepted and not used.
class IPluginReader {
public:
    // 0, or -1 when the file cannot be opened or a stream has no decoder.
    virtual int Open() = 0;
    // Always 0. The output description and the chosen streams are kept.
    virtual int Close() = 0;
    // The container's duration; only valid while open.
    virtual int64_t GetDuration() = 0;
    // 0 while closed.
    virtual int GetStreamCount() = 0;
    // 0 video, 1 audio, 2 data, 3 subtitle; -1 out of range or while closed.
    virtual int GetStreamType(int stream) = 0;
    virtual int GetPixelFormat(int ignored) = 0;
    virtual int GetWidth(int ignored) = 0;
    virtual int GetHeight(int ignored) = 0;
    virtual double GetFrameRate(int ignored) = 0;
    virtual int GetChannels(int ignored) = 0;
    virtual int GetBitsPerSample(int ignored) = 0;
    virtual int GetSampleRate(int ignored) = 0;
    // Copy the stream's next decoded sound or picture into buffer (at most size bytes)
    // with its time span; the number of bytes copied, 0 at the end of the input.
    virtual int ReadAudio(int stream, uint8_t* buffer, int size, int64_t* start, int64_t* end) = 0;
    virtual int ReadVideo(int stream, uint8_t* buffer, int size, int64_t* start, int64_t* end) = 0;
    // 0 while open, -1 while closed.
    virtual int IsOpen() = 0;

protected:
    // The plug-in never deletes a reader; its owner deletes the concrete class.
    ~IPluginReader() = default;
};

}  // namespace vidmill
