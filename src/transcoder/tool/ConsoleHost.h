#pragma once

#include "transcoder/TranscodeHost.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace vidmill {

// The transcoder's host for the command line: progress on standard error
// (at most once a second, only on a terminal), never paused, no subtitles.
class ConsoleHost : public ITranscodeHost {
public:
    ConsoleHost();

    void SetProgress(float percent) override;
    bool IsPaused() const override { return false; }
    void SetState(int state) override { state_ = state; }
    std::mutex& JobLock() override { return lock_; }
    void SetFrameCount(int64_t frames) override { frames_ = frames; }
    void DrawSubtitles(AVFrame* /*bgra_picture*/, int64_t /*time_ms*/) override {}

    // Ends the progress line, if one was printed.
    void FinishLine();
    int64_t frames() const { return frames_; }

private:
    bool show_progress_;
    bool line_open_ = false;
    std::chrono::steady_clock::time_point last_print_{};
    int state_ = 1;
    int64_t frames_ = 0;
    std::mutex lock_;
};

}  // namespace vidmill
