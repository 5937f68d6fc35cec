#pragma once

#include <cstdint>
#include <string>

namespace vidmill {

// What an encoder is asked to do: filled when a task is created (source) and at every
// start of it (the rest), then copied by the encoder. Paths and options are UTF-8 and
// never truncated.
struct EncoderJob {
    // Subtitle modes: no subtitles, the SRT file in subtitlePath, or an SRT file found
    // beside the source.
    static constexpr int kSubtitleNone = 0;
    static constexpr int kSubtitleFile = 1;
    static constexpr int kSubtitleAuto = 3;

    std::string sourcePath;
    std::string outputPath;
    std::string options;  // transcoder options, e.g. "-vcodec mpeg4 -s 320x240 "
    int subtitleMode = kSubtitleNone;
    std::string subtitlePath;
    // Applied only when the margin is above 1 and the size above 0 (the renderer's own
    // defaults are 10 and 16 pixels).
    int subtitleBottomMargin = 0;
    int subtitleFontSize = 0;
    // Threads of each of the job's decoders and encoders; 0 lets the libraries choose
    // (one per core), which oversubscribes the cores when several jobs run at once.
    int codecThreads = 0;
    // A split job that continues an earlier run of its task: the number of its first
    // piece (the pieces before it are complete and kept) and, for pieces cut by size,
    // the source time the kept pieces cover (pieces cut by time cover whole limits).
    int firstPiece = 1;
    std::int64_t resumeMicroseconds = 0;
};

}  // namespace vidmill
