/*
 * Makes seven small media files in one temporary folder on the first call and returns their paths;
 * later calls return the same object without encoding anything again. Each file has one trait that
 * the readers must cope with, and the last is no media at all.
 */
#include "ReaderClips.h"

#include "GenerateClip.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace vidmill::test {

const ReaderClips& ReaderTestClips() {
    static TempDir folder;  // kept for the whole run
    // The initialiser runs once, even if threads race to it, and it needs the folder above to
    // exist first.
    static const ReaderClips clips = [] {
        ReaderClips c;
        c.clip = (folder / "clip.mp4").string();
        c.twoVideos = (folder / "two videos.mkv").string();
        c.subtitled = (folder / "subtitled.mkv").string();
        c.timecoded = (folder / "timecoded.mov").string();
        c.narrow = (folder / "narrow.mkv").string();
        c.rawVideo = (folder / "raw.h264").string();
        c.garbage = (folder / "garbage.mp4").string();

        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A failed clip
        // is reported while the others are still made.
        EXPECT_TRUE(GenerateClip(c.clip, ClipSpec{}));
        ClipSpec two;
        two.second_width = 96;
        two.second_height = 64;
        EXPECT_TRUE(GenerateClip(c.twoVideos, two));
        ClipSpec subtitled;
        subtitled.subtitle_text = "Hello";
        EXPECT_TRUE(GenerateClip(c.subtitled, subtitled));
        ClipSpec timecoded;
        timecoded.audio_codec.clear();
        timecoded.timecode = true;
        EXPECT_TRUE(GenerateClip(c.timecoded, timecoded));
        ClipSpec narrow;
        // Not a multiple of four, so the thumbnail test can see the width rounded up to 640.
        narrow.width = 639;
        narrow.height = 48;
        narrow.seconds = 1.0;
        narrow.audio_codec.clear();
        EXPECT_TRUE(GenerateClip(c.narrow, narrow));
        ClipSpec raw;
        raw.video_codec = "libx264";
        raw.audio_codec.clear();
        raw.seconds = 1.0;
        EXPECT_TRUE(GenerateClip(c.rawVideo, raw));
        WriteFileBytes(c.garbage, std::string(4096, '\x5a'));
        return c;
    }();
    return clips;
}

}  // namespace vidmill::test
