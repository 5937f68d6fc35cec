#pragma once

#include "av/FFmpeg.h"

// FFmpeg identifiers as they cross the decoded-frame reader's calling contract: the
// raw numbers of the FFmpeg generation that contract was defined against. Inside the
// engine the library's own enums are used; these functions translate at the border.
namespace vidmill::av {

// The contract's number for packed 32-bit B, G, R, A pixels (the reader's default).
inline constexpr int kRawPixelFormatBgra = 30;

// The library's pixel format for a contract number; AV_PIX_FMT_NONE when unknown.
AVPixelFormat PixelFormatFromRaw(int raw);

// The contract's media type: 0 video, 1 audio, 2 data, 3 subtitle, 4 attachment;
// -1 for anything else.
int RawMediaType(AVMediaType type);

}  // namespace vidmill::av
