/*
 * Makes the clips the player tests play and implements the sink and waiting helpers that let them
 * follow a player running on its own thread. The sink copies each picture as it is shown, adds it
 * to a list under a mutex and then wakes the waiters, so a test can wait for a count or for a
 * pause in the pictures. The fixture prepares sound, logging and clips before a test and stops the
 * player after it.
 */
#include "PlayerTestSupport.h"

#include "GenerateClip.h"
#include "av/FFmpeg.h"
#include "media/player/Player.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace vidmill::test {

const PlayerClips& Clips() {
    static TempDir folder;
    // The lambda runs on the first call alone, so a failed generation is reported in the test that
    // triggered it, and later tests get the same paths regardless. It uses folder, which must
    // therefore be declared first.
    static const PlayerClips clips = [] {
        PlayerClips c;
        c.video = (folder / "clip.mp4").string();
        c.silent = (folder / "silent.mp4").string();
        c.transport = (folder / "clip.ts").string();
        c.tone = (folder / "tone.wav").string();
        c.subtitles = (folder / "only.srt").string();
        ClipSpec video;
        EXPECT_TRUE(GenerateClip(c.video, video));
        ClipSpec silent;
        silent.audio_codec.clear();
        EXPECT_TRUE(GenerateClip(c.silent, silent));
        ClipSpec transport;
        transport.audio_codec = "mp2";
        EXPECT_TRUE(GenerateClip(c.transport, transport));
        ClipSpec tone;
        tone.video_codec.clear();
        tone.audio_codec = "pcm_s16le";
        tone.seconds = 3.0;
        EXPECT_TRUE(GenerateClip(c.tone, tone));
        WriteFileBytes(c.subtitles, "1\n00:00:00,000 --> 00:00:01,000\nHello\n");
        return c;
    }();
    return clips;
}

void RecordingSink::ShowPicture(const PlayerPicture& picture) {
    Shown shown;
    shown.time_us = picture.time_us;
    shown.rect = picture.rect;
    shown.screen = picture.screen;
    shown.at = Clock::now();
    const size_t row = static_cast<size_t>(picture.rect.width) * 4;
    shown.pixels.resize(row * static_cast<size_t>(picture.rect.height));
    // Rows are copied one by one because the source stride may be larger than the row: a 160 pixel
    // wide picture is packed here at 640 bytes a row, whatever its stride.
    for (int y = 0; y < picture.rect.height; ++y) {
        std::memcpy(shown.pixels.data() + row * static_cast<size_t>(y),
                    picture.pixels + static_cast<ptrdiff_t>(y) * picture.stride, row);
    }
    {
        std::lock_guard lock(mutex_);
        shown_.push_back(std::move(shown));
    }
    arrived_.notify_all();
}

std::vector<RecordingSink::Shown> RecordingSink::Pictures() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

size_t RecordingSink::Count() const {
    std::lock_guard lock(mutex_);
    return shown_.size();
}

bool RecordingSink::WaitForCount(size_t count, milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return shown_.size() >= count; });
}

size_t RecordingSink::WaitForQuiet(milliseconds quiet) const {
    std::unique_lock lock(mutex_);
    for (;;) {
        const size_t count = shown_.size();
        // Each new picture starts the quiet period again. There is no overall limit, so the
        // pictures must be about to stop, as after a pause or at the end.
        if (!arrived_.wait_for(lock, quiet, [&] { return shown_.size() != count; })) return count;
    }
}

bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

void PlayerTest::SetUp() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    av_log_set_level(AV_LOG_QUIET);
    Clips();
}

// Also runs after tests that stopped the player themselves, so StopPlayer must return true with
// nothing running.
void PlayerTest::TearDown() { EXPECT_TRUE(StopPlayer()); }

}  // namespace vidmill::test
