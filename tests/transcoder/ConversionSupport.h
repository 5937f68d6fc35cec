#pragma once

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

struct StreamInfo {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    std::string codec;
    int width = 0, height = 0;
    int sample_rate = 0, channels = 0;
    int frame_size = 0;  // audio samples per packet; 0 when it varies (PCM)
    AVRational sample_aspect{0, 1};
    int64_t packets = 0;
    int64_t key_packets = 0;
    double start = 0.0;     // seconds: the first shown packet's time
    double duration = 0.0;  // seconds, from the first packet to the last packet's end
};

struct ProbeResult {
    bool opened = false;
    std::vector<StreamInfo> streams;
    const StreamInfo* Find(AVMediaType type) const;
};

// Seconds of one packet of a compressed audio stream; 0 for PCM.
double AudioFrameSeconds(const StreamInfo& audio);

// Opens a file with the libraries and counts its packets per stream.
ProbeResult Probe(const std::string& path);

// The first decoded picture at or after the given time, as 8-bit grey (luma).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> luma;
    int At(int x, int y) const { return luma[static_cast<size_t>(y * width + x)]; }
};
Picture DecodePicture(const std::string& path, double at_seconds = 0.0);
// Every decoded picture, in order.
std::vector<Picture> DecodePictures(const std::string& path);

// Root mean square of the decoded audio, on a 0..1 scale.
double AudioLevel(const std::string& path);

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

}  // namespace vidmill::test
