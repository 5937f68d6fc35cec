/*
 * Builds the version report from the numbers the FFmpeg libraries return at run time.
 */
#include "av/LibraryVersions.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vidmill::av {
namespace {

// AV_VERSION_INT packs major, minor and micro into 8+8+8 bits above 8 free ones.
std::string Line(const char* name, unsigned version) {
    // The major number is what remains above bit 16, so it needs no mask. For 59.37.100 the packed
    // value is 3876196: shifted by 16 it gives 59, shifted by 8 and masked 37, masked alone 100.
    return std::string(name) + " " + std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 0xFF) +
           "." + std::to_string(version & 0xFF) + "\n";
}

}  // namespace

// Calls the version functions, not the header macros, so a shared library replaced after the build
// reports its own number.
std::string LibraryVersions() {
    return Line("libavutil", avutil_version()) + Line("libavcodec", avcodec_version()) +
           Line("libavformat", avformat_version()) + Line("libavdevice", avdevice_version()) +
           Line("libavfilter", avfilter_version()) + Line("libswscale", swscale_version()) +
           Line("libswresample", swresample_version());
}

std::string VersionText(const std::string& program, const std::string& version) {
    return program + " " + version + "\n" + LibraryVersions();
}

}  // namespace vidmill::av
