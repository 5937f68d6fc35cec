#pragma once

#include <optional>

namespace vidmill {

// When to show the next picture. Each shown picture advances a frame timer by its delay
// (its time less the last picture's); against the audio clock a picture that is late
// shortens the delay to nothing and one that is early doubles it. All times in seconds.
class FrameTiming {
public:
    static constexpr double kSyncThreshold = 0.01;
    static constexpr double kNoSyncThreshold = 10.0;
    static constexpr double kFirstDelay = 0.04;
    static constexpr double kMinimumWait = 0.01;

    explicit FrameTiming(double now) : frame_timer_(now) {}

    // The wait before the next refresh, after showing a picture of time pts at now.
    // master is the audio clock when audio plays. restart starts
    // the timer afresh at now (the first picture, or the first after a seek): the gap in
    // picture times then means nothing.
    double NextWait(double pts, std::optional<double> master, double now, bool restart);

    // Resuming after a pause: the pictures' schedule moves on by the paused time.
    void Shift(double seconds) { frame_timer_ += seconds; }

private:
    double frame_timer_;
    double last_pts_ = 0;
    double last_delay_ = kFirstDelay;
};

}  // namespace vidmill
