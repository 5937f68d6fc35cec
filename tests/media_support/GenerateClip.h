#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vidmill::test {

// A short synthetic clip: moving colour bars and a sine tone.
struct ClipSpec {
    int width = 160;
    int height = 120;
    int fps_num = 25;  // 30000/1001 for 29.97
    int fps_den = 1;
    double seconds = 2.0;
    std::string video_codec = "mpeg4";  // encoder name; empty for no video
    std::string pixel_format;           // empty: the encoder's first format
    int gop = 12;                       // key-frame interval; 0: only the first picture
    int b_frames = 0;                   // B-frames between reference pictures
    int video_bit_rate = 400000;        // bits per second the encoders aim at
    int audio_bit_rate = 64000;
    // The video encoder's own options (name, value), such as x264's "level".
    std::vector<std::pair<std::string, std::string>> video_options;
    // Written as to a pipe: the muxer cannot go back, so a Matroska file has no index
    // and no length in its header.
    bool streamed = false;
    // Each picture holds two fields half a picture apart in time (the bars of the
    // bottom field one step on), coded as interlaced and tagged top field first.
    bool interlaced = false;
    std::string audio_codec = "aac";    // encoder name; empty for no audio
    std::string format;                 // muxer name; empty: guessed from the file name
    int sample_rate = 44100;
    int channels = 2;
    double tone_hz = 440.0;
    double tone_level = 1.0;  // peak, on a 0..1 scale; the same in every channel
    double audio_start = 0.0;  // seconds from the picture's start to the sound's
    // A second video stream of this size after the first (0 x 0: none).
    int second_width = 0;
    int second_height = 0;
    // One subtitle event with this text over the whole clip, as a SubRip stream (for
    // Matroska files); empty: none.
    std::string subtitle_text;
    // The subtitle event's encoder: "subrip" writes the text as it is; a text encoder
    // ("ass", "mov_text", "webvtt") encodes it, a picture encoder ("dvdsub") draws a
    // block in its place.
    std::string subtitle_codec = "subrip";
    // A 32 x 32 MJPEG cover picture, as an attached picture stream after the others.
    bool cover_picture = false;
    // Global tags (key, value) and chapters (start and end in seconds, titled
    // "Chapter 1", "Chapter 2"...).
    std::vector<std::pair<std::string, std::string>> tags;
    std::vector<std::pair<double, double>> chapters;
    // More audio tracks after the first, each like it but at this sample rate.
    std::vector<int> extra_audio_rates;
    // When above 0, a last audio track this many seconds long that starts at 0
    // whatever audio_start says: it pulls the file's start time back to 0.
    double early_audio_seconds = 0.0;
    // Per audio track, in order: disposition flags (AV_DISPOSITION_DEFAULT...) and
    // language; missing entries leave the muxer's choice.
    std::vector<int> audio_dispositions;
    std::vector<std::string> audio_languages;
    // A timecode track, a data stream that no decoder reads (for MOV files).
    bool timecode = false;
    // A slowly panning picture with the detail spectrum of camera footage (amplitudes
    // falling as 1/frequency) and light grain, instead of the bars: encoders spend
    // about as many bits on it as on real video.
    bool natural = false;
    // A display matrix (MP4 and MOV) that asks players to turn the stored picture
    // clockwise by this many degrees; 0: none.
    double display_turn = 0.0;
    // The shape of one pixel (num:den); 0:0 says nothing.
    int sample_aspect_num = 0;
    int sample_aspect_den = 0;
    // Instead of the bars, two HLG patches tagged BT.2020 and ARIB STD-B67: the left
    // half mid-grey (signal 0.5), the right half BT.709 red at a quarter of nominal
    // scene white (see kHlgRed). Needs a 10-bit 4:2:0 pixel format.
    bool hlg_patches = false;
    // When not empty, the pictures' times in seconds (variable frame rate, gaps), in
    // place of seconds x frame rate pictures; the video time base is 1/1000 s.
    std::vector<double> picture_times;
    // Instead of the bars, picture i is one flat grey, NumberedLevel(i), so that a
    // decoded picture tells which source picture it shows.
    bool numbered = false;
};

// The grey of picture i of a numbered clip (limited range, 16 + 5 i, up to i = 43);
// the index of a decoded grey level, -1 when none is near.
inline int NumberedLevel(int i) { return 16 + 5 * i; }
inline int NumberedIndex(double level) {
    const double i = (level - 16.0) / 5.0;
    const double nearest = i < 0.0 ? -1.0 : static_cast<double>(static_cast<int>(i + 0.5));
    return nearest >= 0.0 && nearest <= 43.0 && (i - nearest) * (i - nearest) < 0.09 ? static_cast<int>(nearest) : -1;
}

// The right-hand HLG patch in 10-bit limited-range BT.2020 Y'CbCr: scene-linear
// BT.709 red (0.25, 0, 0) moved to BT.2020 primaries and HLG-encoded.
inline constexpr int kHlgRed[3] = {353, 408, 703};
// The left-hand patch: HLG signal 0.5 without colour.
inline constexpr int kHlgGrey[3] = {502, 512, 512};

// Writes the clip; false (with a line on standard error) when a codec or the
// container is not available or writing failed.
bool GenerateClip(const std::filesystem::path& path, const ClipSpec& spec);

// The bytes of a half-second clip in a transport stream, which a reader can probe from a
// pipe; written through the file at the path. Empty when it could not be written.
std::string StreamClipBytes(const std::filesystem::path& scratch);

}  // namespace vidmill::test
