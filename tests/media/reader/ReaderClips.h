#pragma once

#include <string>

namespace vidmill::test {

// Clips shared by the probe, thumbnail and reader tests, made once per test program.
struct ReaderClips {
    std::string clip;        // 160x120, 25 fps, MPEG-4 + AAC (44.1 kHz stereo) in MP4, 2 s
    std::string twoVideos;   // MKV: 160x120 then 96x64 video, AAC
    std::string subtitled;   // MKV: 160x120 video, AAC, then a SubRip stream
    std::string timecoded;   // MOV: 160x120 video and a timecode (data) track
    std::string narrow;      // 639x48 video only, 1 s
    std::string rawVideo;    // raw H.264 stream, which carries no duration
    std::string garbage;     // bytes no demuxer recognises
};
const ReaderClips& ReaderTestClips();

}  // namespace vidmill::test
