/*
 * Turns each input into a request string plus a media file and passes both to ConvertFromMemory.
 * FuzzedDataProvider takes integers from the end of the input, so the media bytes left over are
 * its front part, and a real clip used as a seed keeps its header. The choices must be drawn
 * before ConsumeRemainingBytes, which leaves nothing behind.
 */
#include "MemoryInput.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The whole transcoder with a request chosen by the input's first bytes (frame size,
// crop and pad bands, pixel format, codecs, frame rate, aspect, deinterlacing, sound
// settings, a piece's start and length) and the rest of the input as the media file.
namespace {

// The list must not be empty, or size() - 1 would wrap. Once the input has run out the provider
// returns the lower bound, so the first choice is taken.
std::string Pick(FuzzedDataProvider& input, const std::vector<std::string>& choices) {
    return choices[input.ConsumeIntegralInRange<size_t>(0, choices.size() - 1)];
}

std::string Band(FuzzedDataProvider& input, const char* option) {
    // Even widths from 0 to 24: a drawn 5 with "-padtop" gives " -padtop 10", and a drawn 0 leaves
    // the option out.
    const int pixels = input.ConsumeIntegralInRange<int>(0, 12) * 2;
    return pixels == 0 ? std::string() : std::string(" ") + option + " " + std::to_string(pixels);
}

// Adding, removing or reordering a draw changes what the bytes of existing corpus inputs mean.
std::string Request(FuzzedDataProvider& input) {
    std::string request =
        "fuzz -probesize 65536 -analyzeduration 500000 -max_pixels 1048576 -protocol_whitelist none";
    request += Pick(input, {"", " -ss 0.3", " -ss 1"});
    request += " -i in -vframes 12";
    // None of these is empty: with -vn the 12-frame limit bounds nothing, so a time or size limit
    // is needed each time.
    request += Pick(input, {" -t 0.5", " -t 1", " -fs 4000"});
    request += Pick(input, {"", " -s 64x48", " -s 34x18", " -s 2x2", " -s 97x65"});
    for (const char* band : {"-croptop", "-cropbottom", "-cropleft", "-cropright"}) {
        request += Band(input, band);
    }
    // Bands are drawn independently of the frame size, so pads of 24 above and below may meet a
    // 34x18 frame.
    for (const char* band : {"-padtop", "-padbottom", "-padleft", "-padright"}) {
        request += Band(input, band);
    }
    request += Pick(input, {"", " -aspect 4:3", " -aspect 16:9", " -aspect 2.35"});
    request += Pick(input, {"", " -r 10", " -r 30000/1001", " -r 50"});
    request += Pick(input, {"", " -deinterlace"});
    request += Pick(input, {" -vcodec rawvideo", " -vcodec mpeg4", " -vcodec mpeg1video", " -vcodec mjpeg",
                            " -vcodec ffv1", " -vn"});
    request += Pick(input, {"", " -pix_fmt yuv420p", " -pix_fmt yuv422p", " -pix_fmt yuv444p", " -pix_fmt rgb24",
                            " -pix_fmt gray", " -pix_fmt yuv420p10le", " -pix_fmt nv12", " -pix_fmt yuvj420p"});
    request += Pick(input, {" -ar 8000", " -ar 22050", " -ar 44100"});
    request += Pick(input, {" -ac 1", " -ac 2", " -ac 6"});
    request += Pick(input, {"", " -vol 512", " -vol 64"});
    request += Pick(input, {" -acodec pcm_s16le", " -acodec mp2", " -acodec aac", " -an"});
    return request + " -f null out";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string request = Request(input);
    const std::vector<uint8_t> media = input.ConsumeRemainingBytes<uint8_t>();
    vidmill::fuzz::ConvertFromMemory(request, media.data(), media.size());
    return 0;
}
