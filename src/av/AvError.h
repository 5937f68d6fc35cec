#pragma once

#include "av/FFmpeg.h"

#include <cstdint>
#include <limits>
#include <string>

// FFmpeg's error and time constants as C++ constants: the library's macros
// expand to C casts.
namespace vidmill::av {

constexpr int ErrorTag(unsigned a, unsigned b, unsigned c, unsigned d) {
    return -static_cast<int>(a | (b << 8) | (c << 16) | (d << 24));
}

// AVERROR(errno) for a POSIX error number.
constexpr int ErrorFromErrno(int errnum) { return -errnum; }

inline constexpr int kErrorEof = ErrorTag('E', 'O', 'F', ' ');
inline constexpr int kErrorInvalidData = ErrorTag('I', 'N', 'D', 'A');
inline constexpr int kErrorOptionNotFound = ErrorTag(0xF8, 'O', 'P', 'T');
inline constexpr int kErrorDemuxerNotFound = ErrorTag(0xF8, 'D', 'E', 'M');
inline constexpr int kErrorMuxerNotFound = ErrorTag(0xF8, 'M', 'U', 'X');
inline constexpr int kErrorDecoderNotFound = ErrorTag(0xF8, 'D', 'E', 'C');
inline constexpr int kErrorEncoderNotFound = ErrorTag(0xF8, 'E', 'N', 'C');
inline constexpr int kErrorProtocolNotFound = ErrorTag(0xF8, 'P', 'R', 'O');

// AV_NOPTS_VALUE.
inline constexpr int64_t kNoPts = std::numeric_limits<int64_t>::min();
// AV_TIME_BASE and AV_TIME_BASE_Q: microseconds.
inline constexpr int64_t kTimeBase = 1000000;
inline constexpr AVRational kTimeBaseQ{1, 1000000};

constexpr AVRational MakeRational(int num, int den) { return AVRational{num, den}; }

// av_strerror as a string.
std::string ErrorText(int error);

}  // namespace vidmill::av
