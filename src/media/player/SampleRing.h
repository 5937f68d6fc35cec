#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace vidmill {

// The last samples handed to the audio device (interleaved signed 16-bit), kept for the
// waveform display: the audio callback writes, the player thread reads.
class SampleRing {
public:
    static constexpr int kSize = 0x20000;

    struct View {
        const std::array<int16_t, kSize>& samples;
        int write_index;         // where the next sample goes
        int unplayed_bytes;      // decoded but not yet handed to the device
        int64_t callback_time_us;  // when the device last asked for data
    };

    void Append(const int16_t* samples, int count);
    void SetPlayback(int unplayed_bytes, int64_t callback_time_us);

    // Calls reader(View) under the ring's lock; keep it short, the audio callback waits.
    template <typename Reader>
    void Read(Reader&& reader) const {
        std::lock_guard lock(mutex_);
        reader(View{samples_, write_index_, unplayed_bytes_, callback_time_us_});
    }

private:
    mutable std::mutex mutex_;  // guards everything below
    std::array<int16_t, kSize> samples_{};
    int write_index_ = 0;
    int unplayed_bytes_ = 0;
    int64_t callback_time_us_ = 0;
};

}  // namespace vidmill
