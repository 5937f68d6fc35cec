#pragma once

#include <chrono>
#include <cstdint>

namespace vidmill {

// Monotonic system time in microseconds, the base of every playback timer.
inline int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace vidmill
