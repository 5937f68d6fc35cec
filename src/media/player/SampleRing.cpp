/*
 * Stores samples in a ring, along with the latest playback position, under one mutex.
 */
#include "media/player/SampleRing.h"

#include <algorithm>

namespace vidmill {

void SampleRing::Append(const int16_t* samples, int count) {
    std::lock_guard lock(mutex_);
    while (count > 0) {
        // A run stops at the ring's end and the next starts at index 0, overwriting the oldest
        // samples.
        const int run = std::min(count, kSize - write_index_);
        std::copy_n(samples, run, samples_.begin() + write_index_);
        samples += run;
        count -= run;
        write_index_ = (write_index_ + run) % kSize;
    }
}

void SampleRing::SetPlayback(int unplayed_bytes, int64_t callback_time_us) {
    std::lock_guard lock(mutex_);
    unplayed_bytes_ = unplayed_bytes;
    callback_time_us_ = callback_time_us;
}

}  // namespace vidmill
