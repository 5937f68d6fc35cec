/*
 * Fills one folder from two sources: first ten short clips encoded on the spot by GenerateClip,
 * then the files copied from VIDMILL_FOUND_INPUTS_DIR. A clip or copy that fails is counted and
 * the rest still go ahead, so one failure does not cost the other seeds. The exit status is 1 when
 * the count is not zero.
 */
#include "GenerateClip.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

// Writes the whole-transcoder fuzzer's seed corpus: tiny generated clips in
// the containers and codecs the profiles use, and the inputs that earlier runs
// found, kept as test fixtures. Usage: make_transcoder_seeds DIR
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_transcoder_seeds DIR\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    struct Seed {
        const char* name;
        const char* video;
        const char* audio;
        const char* pixel_format;
    };
    // An empty video or audio name stands for a clip without that stream, as in pcm.wav, which has
    // sound only.
    const Seed seeds[] = {
        {"mpeg4-mp3.avi", "mpeg4", "libmp3lame", ""}, {"h264-aac.mp4", "libx264", "aac", ""},
        {"mpeg4-aac.mkv", "mpeg4", "aac", ""},        {"mpeg2-mp2.ts", "mpeg2video", "mp2", ""},
        {"mpeg1-mp2.mpg", "mpeg1video", "mp2", ""},   {"flv1-mp3.flv", "flv", "libmp3lame", ""},
        {"png-pal8.mov", "png", "", "pal8"},          {"raw-nv12.nut", "rawvideo", "pcm_s16le", "nv12"},
        {"pcm.wav", "", "pcm_s16le", ""},             {"mjpeg-pcm.avi", "mjpeg", "pcm_u8", "yuvj420p"},
    };
    int failed = 0;
    for (const Seed& seed : seeds) {
        vidmill::test::ClipSpec spec;
        spec.width = 32;
        spec.height = 24;
        spec.seconds = 0.2;
        spec.sample_rate = 22050;
        spec.channels = 1;
        spec.video_codec = seed.video;
        spec.audio_codec = seed.audio;
        spec.pixel_format = seed.pixel_format;
        if (!vidmill::test::GenerateClip(folder / seed.name, spec)) {
            ++failed;
        }
    }
    std::error_code listing;
    // With the error code passed, a folder that cannot be opened gives an empty loop instead of an
    // exception; the check after the loop then reports it.
    for (const auto& found : std::filesystem::directory_iterator(VIDMILL_FOUND_INPUTS_DIR, listing)) {
        std::error_code copying;
        // Overwriting lets the tool run again on a folder it has already filled.
        std::filesystem::copy_file(found.path(), folder / found.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing, copying);
        if (copying) {
            std::fprintf(stderr, "could not copy %s: %s\n", found.path().c_str(), copying.message().c_str());
            ++failed;
        }
    }
    if (listing) {
        std::fprintf(stderr, "could not read %s: %s\n", VIDMILL_FOUND_INPUTS_DIR, listing.message().c_str());
        ++failed;
    }
    return failed == 0 ? 0 : 1;
}
