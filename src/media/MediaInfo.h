#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vidmill {

// What the probe learnt about a file: its container, and the last video, audio and
// subtitle stream of it. A plain record: zero and empty mean "not known".
struct MediaInfo {
    double duration = 0.0;  // microseconds; 0 when the container does not know it
    std::int64_t fileSize = 0;
    std::string formatName;  // the container's long name, else its short name

    int hasVideo = 0;
    std::string videoCodec;
    float frameRate = 0.0f;  // frames per second, -1 when unknown
    int width = 0;           // coded picture size (see DisplaySize for the size as shown)
    int height = 0;
    // Shape of one pixel (0/0 when the file does not say: square).
    int sampleAspectNum = 0;
    int sampleAspectDen = 0;
    // Clockwise turn (0, 90, 180, 270) the display matrix asks for, applied after a
    // left-right mirror when mirrored is 1.
    int rotation = 0;
    int mirrored = 0;
    std::string pixelFormat;
    int bitDepth = 0;  // bits per colour component, 0 when unknown
    // Colour description as the libraries name it ("bt709", "smpte2084", "tv"...);
    // empty when the file does not say.
    std::string colorPrimaries;
    std::string colorTransfer;
    std::string colorMatrix;
    std::string colorRange;
    // Bits per second: as the stream's header says, else measured from the packets
    // (see ProbeMediaInfo); 0 when unknown.
    int videoBitRate = 0;
    // The codec's profile and level numbers as the libraries give them (H.264 High
    // 4.1: 100 and 41; HEVC Main 4.1: 1 and 123); -99 when the stream does not say.
    int videoProfile = -99;
    int videoLevel = -99;
    int interlaced = 0;  // 1 when the stream says its pictures hold two fields

    int hasAudio = 0;
    std::string audioCodec;
    int sampleRate = 0;
    int bitsPerSample = 0;  // of the decoder's sample format
    int channels = 0;
    std::string sampleFormat;
    int audioBitRate = 0;  // as videoBitRate

    int hasSubtitle = 0;
    std::string subtitleCodec;
};

// One field of the record as text, for printing: its name, its value, and whether the
// value is a number (as opposed to a text).
struct MediaInfoField {
    const char* key;
    std::string value;
    bool number;
};

// Every field in record order. Numbers are written with a point whatever the locale.
std::vector<MediaInfoField> MediaInfoFields(const MediaInfo& info);

// The picture size as shown: the coded width stretched by the pixel shape (rounded to
// even), then both sides swapped for a quarter turn. A pixel shape outside 1:8 to 8:1
// is no real one and counts as square.
struct PictureSize {
    int width = 0;
    int height = 0;
};
PictureSize DisplaySize(const MediaInfo& info);

// "PQ" or "HLG" for a high-dynamic-range transfer, else empty.
std::string HdrKind(const MediaInfo& info);

}  // namespace vidmill
