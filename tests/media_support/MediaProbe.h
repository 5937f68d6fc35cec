#pragma once

#include "av/FFmpeg.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Reading back what a conversion wrote: streams, packets, pictures and sound.
namespace vidmill::test {

struct StreamInfo {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    std::string codec;
    int width = 0, height = 0;
    int sample_rate = 0, channels = 0;
    int frame_size = 0;  // audio samples per packet; 0 when it varies (PCM)
    AVRational sample_aspect{0, 1};
    int64_t packets = 0;
    int64_t key_packets = 0;
    double start = 0.0;     // seconds: the first shown packet's time
    double duration = 0.0;  // seconds, from the first packet to the last packet's end
    int64_t bytes = 0;      // the packets' payload
    int64_t bit_rate = 0;   // bits per second as the container declares it; 0: none declared
    std::string pixel_format;  // e.g. "yuv420p"
    int profile = 0;           // the codec's profile and level numbers (H.264: 100 and 41 for High 4.1)
    int level = 0;
    std::string codec_tag;  // the container's four-character code, e.g. "hvc1"
    // Colour tags as the libraries name them ("bt709", "arib-std-b67", "tv"...);
    // a number the libraries do not name as that number ("205").
    std::string color_primaries, color_transfer, color_matrix, color_range;
    bool display_matrix = false;  // the stream carries one
    std::vector<uint64_t> packet_hashes;  // one per packet, of its payload, in file order
    std::vector<double> key_times;        // seconds: when each key packet is shown
};

struct ProbeResult {
    bool opened = false;
    std::string format;  // the demuxer's name, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    std::vector<StreamInfo> streams;
    const StreamInfo* Find(AVMediaType type) const;
};

// The colour primaries number an MP4 file's colour box ('colr', type 'nclx')
// declares, as it was written; -1 when the file has none. The demuxer replaces
// a number it does not name, so this reads the box itself.
int Mp4ColourPrimaries(const std::string& path);

// Seconds of one packet of a compressed audio stream; 0 for PCM.
double AudioFrameSeconds(const StreamInfo& audio);

// Opens a file with the libraries and counts its packets per stream.
ProbeResult Probe(const std::string& path);

// The first decoded picture at or after the given time, as 8-bit grey (luma).
struct Picture {
    int width = 0, height = 0;
    double time = 0.0;  // seconds, as the stream stamps it
    std::vector<uint8_t> luma;
    int At(int x, int y) const { return luma[static_cast<size_t>(y * width + x)]; }
};
Picture DecodePicture(const std::string& path, double at_seconds = 0.0);
// Every decoded picture, in order, with its time.
std::vector<Picture> DecodePictures(const std::string& path);

// The first decoded picture as 8-bit RGB, converted with the matrix and range its
// stream is tagged with.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // Red, green and blue of one pixel.
    std::array<int, 3> At(int x, int y) const {
        const auto at = static_cast<size_t>((y * width + x) * 3);
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
};
RgbPicture DecodeRgbPicture(const std::string& path);

// Every frame of the first stream of the type decoded: how many came out, and how many
// errors the decoder gave (refused packets, failures, frames marked as damaged).
struct DecodeTally {
    int64_t frames = 0;
    int errors = 0;
};
DecodeTally CountDecoded(const std::string& path, AVMediaType type);

// Root mean square of the decoded audio, on a 0..1 scale.
double AudioLevel(const std::string& path);

}  // namespace vidmill::test
