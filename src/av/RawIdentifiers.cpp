/*
 * Translates between the numbers of the reader's contract and the library's enums, pixel formats
 * inwards and media types outwards. Both mappings are spelled out value by value, so a renumbered
 * library enum does not change what callers see.
 */
#include "av/RawIdentifiers.h"

#include <array>
#include <utility>

namespace vidmill::av {
namespace {

// The pixel formats of that generation with their numbers (15 and 16 were hardware
// acceleration entries without a counterpart).
constexpr std::array<std::pair<int, AVPixelFormat>, 29> kRawPixelFormats{{
    {0, AV_PIX_FMT_YUV420P},    {1, AV_PIX_FMT_YUYV422},   {2, AV_PIX_FMT_RGB24},      {3, AV_PIX_FMT_BGR24},
    {4, AV_PIX_FMT_YUV422P},    {5, AV_PIX_FMT_YUV444P},   {6, AV_PIX_FMT_YUV410P},    {7, AV_PIX_FMT_YUV411P},
    {8, AV_PIX_FMT_GRAY8},      {9, AV_PIX_FMT_MONOWHITE}, {10, AV_PIX_FMT_MONOBLACK}, {11, AV_PIX_FMT_PAL8},
    {12, AV_PIX_FMT_YUVJ420P},  {13, AV_PIX_FMT_YUVJ422P}, {14, AV_PIX_FMT_YUVJ444P},  {17, AV_PIX_FMT_UYVY422},
    {18, AV_PIX_FMT_UYYVYY411}, {19, AV_PIX_FMT_BGR8},     {20, AV_PIX_FMT_BGR4},      {21, AV_PIX_FMT_BGR4_BYTE},
    {22, AV_PIX_FMT_RGB8},      {23, AV_PIX_FMT_RGB4},     {24, AV_PIX_FMT_RGB4_BYTE}, {25, AV_PIX_FMT_NV12},
    {26, AV_PIX_FMT_NV21},      {27, AV_PIX_FMT_ARGB},     {28, AV_PIX_FMT_RGBA},      {29, AV_PIX_FMT_ABGR},
    {30, AV_PIX_FMT_BGRA},
}};

}  // namespace

// Compares the stored numbers and does not index by position, because the table has a gap: 17 sits
// at index 15. The numbers 15 and 16, negative ones and those above 30 match no entry and give
// AV_PIX_FMT_NONE.
AVPixelFormat PixelFormatFromRaw(int raw) {
    for (const auto& [number, library] : kRawPixelFormats) {
        if (number == raw) {
            return library;
        }
    }
    return AV_PIX_FMT_NONE;
}

int RawMediaType(AVMediaType type) {
    switch (type) {
    case AVMEDIA_TYPE_VIDEO:
        return 0;
    case AVMEDIA_TYPE_AUDIO:
        return 1;
    case AVMEDIA_TYPE_DATA:
        return 2;
    case AVMEDIA_TYPE_SUBTITLE:
        return 3;
    case AVMEDIA_TYPE_ATTACHMENT:
        return 4;
    // Also takes AVMEDIA_TYPE_UNKNOWN.
    default:
        return -1;
    }
}

}  // namespace vidmill::av
