/*
 * Builds the container in one go: WriteDpgFile measures both streams, encodes the header from
 * those sizes, then writes header, audio and video through one descriptor. The sizes are fixed
 * before the first byte is written, so the copy must deliver exactly that many or the whole write
 * fails. IntegerAfter stands apart and reads numbers out of option text.
 */
#include "jobs/DpgFile.h"

#include "i18n/AtomicWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace vidmill {
namespace {

// unique_ptr skips the deleter for a null pointer, so a stream that failed to open is never passed
// to fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

void Put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// Lowest byte first whatever the machine's byte order: 44100 (0xAC44) becomes 44 AC 00 00.
void Put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// An opened stream file and its size; a file that cannot be opened is empty.
struct StreamFile {
    FilePtr file;
    uint64_t size = 0;
};

StreamFile OpenStream(const std::filesystem::path& path) {
    StreamFile stream;
    stream.file.reset(std::fopen(path.c_str(), "rb"));
    if (stream.file && std::fseek(stream.file.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(stream.file.get());
        stream.size = size > 0 ? static_cast<uint64_t>(size) : 0;
        std::fseek(stream.file.get(), 0, SEEK_SET);
    }
    return stream;
}

// Copies exactly the stream's size in bytes (the header promised that many).
bool CopyStream(StreamFile& stream, int fd) {
    std::vector<char> buffer(1 << 20);
    // A stream that could not be opened has size 0, so the loop never touches its null file.
    uint64_t left = stream.size;
    while (left > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
        const size_t got = std::fread(buffer.data(), 1, want, stream.file.get());
        if (got != want || !WriteAllBytes(fd, std::string_view(buffer.data(), got))) {
            return false;
        }
        left -= got;
    }
    return true;
}

}  // namespace

std::array<uint8_t, kDpgHeaderSize> EncodeDpgHeader(const DpgHeader& header) {
    std::array<uint8_t, kDpgHeaderSize> bytes{'D', 'P', 'G', '0'};
    Put32(&bytes[4], header.frames);
    Put16(&bytes[8], header.frameRate);
    Put32(&bytes[12], header.sampleRate);
    Put32(&bytes[20], static_cast<uint32_t>(kDpgHeaderSize));
    Put32(&bytes[24], header.audioSize);
    // The video offset: 1000 bytes of audio put it at 1036. Bytes 10, 11 and 16 to 19 are not set
    // and stay zero.
    Put32(&bytes[28], static_cast<uint32_t>(kDpgHeaderSize) + header.audioSize);
    Put32(&bytes[32], header.videoSize);
    return bytes;
}

long IntegerAfter(std::string_view options, std::string_view key) {
    const size_t at = options.find(key);
    if (at == std::string_view::npos) {
        return 0;
    }
    // strtol needs a terminated string, which a view does not promise.
    const std::string rest(options.substr(at + key.size()));
    return std::strtol(rest.c_str(), nullptr, 10);
}

bool WriteDpgFile(const std::filesystem::path& output, const std::filesystem::path& audio,
                  const std::filesystem::path& video, uint32_t frames, uint16_t frameRate, uint32_t sampleRate) {
    StreamFile audioStream = OpenStream(audio);
    StreamFile videoStream = OpenStream(video);
    constexpr uint64_t kLargest = std::numeric_limits<uint32_t>::max();
    // The audio is checked with the header added because the video offset, their sum, must also
    // fit 32 bits.
    if (kDpgHeaderSize + audioStream.size > kLargest || videoStream.size > kLargest) {
        return false;
    }
    DpgHeader header;
    header.frames = frames;
    header.frameRate = frameRate;
    header.sampleRate = sampleRate;
    header.audioSize = static_cast<uint32_t>(audioStream.size);
    header.videoSize = static_cast<uint32_t>(videoStream.size);
    const auto head = EncodeDpgHeader(header);
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAllBytes(fd, std::string_view(reinterpret_cast<const char*>(head.data()), head.size())) &&
              CopyStream(audioStream, fd) && CopyStream(videoStream, fd) && ::fsync(fd) == 0;
    // Taken before close, which can overwrite errno; a close that fails also counts as a failed
    // write.
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    errno = error;
    return ok;
}

}  // namespace vidmill
