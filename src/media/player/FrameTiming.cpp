/*
 * Derives each wait from a running schedule rather than from the last picture alone, so time lost
 * in one refresh is taken off the next wait.
 */
#include "media/player/FrameTiming.h"

#include <algorithm>
#include <cmath>

namespace vidmill {

double FrameTiming::NextWait(double pts, std::optional<double> master, double now, bool restart) {
    double delay = pts - last_pts_;
    if (restart || delay <= 0 || delay >= kNoSyncThreshold) {
        // A gap that is zero, negative or ten seconds and more says nothing useful, so the last
        // good delay is repeated.
        delay = last_delay_;
    } else {
        last_delay_ = delay;
    }
    last_pts_ = pts;
    if (restart) frame_timer_ = now;

    if (master) {
        const double diff = pts - *master;
        // With a delay of 0.04, a picture 0.05 ahead of the sound gets 0.08 and one 0.05 behind
        // gets 0; differences of ten seconds or more are left uncorrected.
        const double threshold = std::max(kSyncThreshold, delay);
        if (std::fabs(diff) < kNoSyncThreshold) {
            if (diff <= -threshold) {
                delay = 0;
            } else if (diff >= threshold) {
                delay = 2 * delay;
            }
        }
    }
    frame_timer_ += delay;
    return std::max(frame_timer_ - now, kMinimumWait);
}

}  // namespace vidmill
