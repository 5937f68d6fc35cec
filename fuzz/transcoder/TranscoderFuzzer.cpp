#include "MemoryInput.h"

#include <cstddef>
#include <cstdint>

// One media file per input, converted by the whole transcoder into a null output:
// demuxing, decoding, deinterlacing, the subtitle overlay, scaling into pad bands,
// audio resampling, encoding.
namespace {

// Bounded work per input: small probes, at most a megapixel per picture, one
// second or 25 pictures of output; nested files (playlists) cannot be opened.
constexpr const char* kRequest =
    "fuzz -probesize 65536 -analyzeduration 500000 -max_pixels 1048576 -protocol_whitelist none -i in "
    "-t 1 -vframes 25 -deinterlace -s 64x48 -padtop 8 -padbottom 8 -vcodec rawvideo -pix_fmt yuv420p "
    "-ar 22050 -ac 1 -acodec pcm_s16le -f null out";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vidmill::fuzz::ConvertFromMemory(kRequest, data, size);
    return 0;
}
