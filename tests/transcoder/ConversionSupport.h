#pragma once

#include "MediaProbe.h"
#include "TranscoderFixture.h"
#include "transcoder/RunTranscode.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vidmill::test {

// A host that records what the transcoder tells it and lets a test pause the
// job from its progress callback.
class TestHost : public ITranscodeHost {
public:
    void SetProgress(float percent) override;
    bool IsPaused() const override { return paused.load(); }
    void SetState(int value) override { state = value; }
    std::mutex& JobLock() override { return lock; }
    void SetFrameCount(int64_t frames) override { frame_count = frames; }
    // Paints a white square in the top left corner and records the time.
    void DrawSubtitles(AVFrame* bgra_picture, int64_t time_ms) override;

    std::atomic<bool> paused{false};
    std::atomic<float> progress{0.0f};
    std::atomic<int> progress_calls{0};
    int state = 1;
    int64_t frame_count = -1;
    std::vector<int64_t> subtitle_times;
    std::function<void(TestHost&, float)> on_progress;  // runs on the worker
    std::mutex lock;
};

struct RunOutcome {
    int result = 0;
    bool aborted = false;
    std::string errors;  // the transcoder's standard error during the run
};

// RunTranscode then CleanupTranscode, as an encoder runs one piece.
RunOutcome RunPiece(TranscodeContext& ctx, TestHost& host);

// While it lives, the libraries' warnings and errors are collected instead
// of printed.
class LibraryLogCapture {
public:
    LibraryLogCapture();
    ~LibraryLogCapture();
    LibraryLogCapture(const LibraryLogCapture&) = delete;
    LibraryLogCapture& operator=(const LibraryLogCapture&) = delete;
    std::string Text() const;
};

// A fixture that converts generated clips and reads the results back.
class ConversionTest : public TranscoderTest {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Converts input with "-an <options>" into output (a name in the test's
    // folder); its video stream, or an empty record when the conversion was
    // refused. messages_ then holds what the parse and the run printed.
    StreamInfo Convert(const std::string& input, const std::string& options, const std::string& output,
                       bool overlay = false);

    std::string messages_;
};

}  // namespace vidmill::test
