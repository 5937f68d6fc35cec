#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

// The DPG container: a 36-byte header ("DPG0", little-endian fields), then the MPEG
// audio stream, then the MPEG-1 video stream.
namespace vidmill {

struct DpgHeader {
    uint32_t frames = 0;      // video frames
    uint16_t frameRate = 0;   // frames per second
    uint32_t sampleRate = 0;  // audio samples per second
    uint32_t audioSize = 0;   // bytes; the audio starts at offset 36
    uint32_t videoSize = 0;   // bytes; the video follows the audio
};

inline constexpr size_t kDpgHeaderSize = 36;

std::array<uint8_t, kDpgHeaderSize> EncodeDpgHeader(const DpgHeader& header);

// The integer after the first occurrence of key in the option text, read as the C
// library's string-to-integer conversion reads it; 0 when the key is not there.
// DPG takes its frame rate from "-r " and its sample rate from "-ar ".
long IntegerAfter(std::string_view options, std::string_view key);

// Writes the header (its sizes taken from the two files) followed by the bytes of the
// audio and the video file into output (a job's partial file, which the job renames
// into place once complete). A file that cannot be opened counts as empty. False
// (errno saying why, where a write failed) when the output cannot be written, or the
// data do not fit the header's 32-bit sizes.
bool WriteDpgFile(const std::filesystem::path& output, const std::filesystem::path& audio,
                  const std::filesystem::path& video, uint32_t frames, uint16_t frameRate, uint32_t sampleRate);

}  // namespace vidmill
