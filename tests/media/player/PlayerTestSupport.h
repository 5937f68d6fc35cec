#pragma once

#include "TempDir.h"
#include "media/player/FrameSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vidmill::test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Clips shared by the player tests, made once per test program.
struct PlayerClips {
    std::string video;       // 160x120, 25 fps, MPEG-4 + AAC in MP4, 2 s (50 pictures)
    std::string silent;      // the same pictures without sound
    std::string transport;   // the same in MPEG-TS, which starts at a non-zero time
    std::string tone;        // 3 s stereo 16-bit PCM tone (peak 12000) in WAV, no video
    std::string subtitles;   // an SRT file: a container without audio or video
};
const PlayerClips& Clips();

// A frame sink that records every picture with the moment it arrived.
class RecordingSink : public IFrameSink {
public:
    struct Shown {
        int64_t time_us = 0;
        PictureRect rect;
        ScreenSize screen;
        Clock::time_point at;
        std::vector<uint8_t> pixels;  // BGRA, rect.width x 4 bytes a row
    };

    explicit RecordingSink(ScreenSize screen = {}) : screen_(screen) {}

    ScreenSize GetScreenSize() override { return screen_; }
    void ShowPicture(const PlayerPicture& picture) override;

    std::vector<Shown> Pictures() const;
    size_t Count() const;
    // Waits until at least count pictures arrived; false on time-out.
    bool WaitForCount(size_t count, milliseconds timeout) const;
    // Waits until no picture arrived for the given time and returns the count then.
    size_t WaitForQuiet(milliseconds quiet) const;

private:
    const ScreenSize screen_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Shown> shown_;
};

// Polls condition every 5 ms until it holds; false on time-out.
bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout);

// Sound goes to SDL's dummy driver, the library's own chatter is silenced, and every test
// ends with no player running.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir dir_;
};

}  // namespace vidmill::test
