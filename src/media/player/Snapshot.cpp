/*
 * Turns a decoded picture into a BMP file in four steps: convert to packed BGR, rotate if the
 * orientation needs it, encode in memory, write to disk. Each step hands a new picture or packet
 * to the next, and a null result ends the chain with false. The file is not touched until encoding
 * has succeeded, so a failure before that leaves an existing file at the path as it was.
 */
#include "media/player/Snapshot.h"

#include "av/Handles.h"
#include "media/BmpEncoding.h"
#include "media/PictureTurn.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vidmill {
namespace {

// The picture as packed B, G, R at the same size; null when it cannot be converted.
av::FramePtr ToBgr(const AVFrame& picture) {
    // Source and target sizes match, so only the pixel format changes.
    av::SwsContextPtr scaler(sws_getContext(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
                                            picture.width, picture.height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr,
                                            nullptr, nullptr));
    if (!scaler) {
        std::fprintf(stderr, "Cannot initialize the conversion context\n");
        return nullptr;
    }
    av::FramePtr bgr = MakeBgrPicture(picture.width, picture.height);
    if (!bgr) return nullptr;
    sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, bgr->data, bgr->linesize);
    return bgr;
}

}  // namespace

bool WriteSnapshot(const AVFrame& picture, const av::PictureOrientation& orientation, const std::string& path) {
    av::FramePtr bgr = ToBgr(picture);
    if (bgr && !orientation.Upright()) bgr = TurnedPackedPicture(*bgr, orientation);
    if (!bgr) return false;
    const av::PacketPtr bmp = EncodeBmp(*bgr);
    if (!bmp) {
        std::fprintf(stderr, "%s: could not encode the snapshot\n", path.c_str());
        return false;
    }
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bmp->data), bmp->size);
    file.close();
    // A failed open, write or close each leaves the stream in a failed state, so this one test
    // covers them. It has to follow close, which flushes the last buffered bytes.
    if (!file) {
        std::fprintf(stderr, "%s: could not write the snapshot\n", path.c_str());
        std::error_code ignored;
        std::filesystem::remove(path, ignored);  // no half-written picture
        return false;
    }
    return true;
}

}  // namespace vidmill
