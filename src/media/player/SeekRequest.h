#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace vidmill {

// The one seek a playback may have pending: requested by the player thread, carried out
// and then cleared by the demux thread. A request while one is pending is dropped.
class SeekRequest {
public:
    // False (and nothing changes) while a seek is pending.
    bool Request(int64_t offset_us) {
        std::lock_guard lock(mutex_);
        if (pending_) return false;
        pending_ = true;
        offset_us_ = offset_us;
        return true;
    }
    // The pending offset from the start of the file, if any; it stays pending until Clear.
    std::optional<int64_t> Pending() const {
        std::lock_guard lock(mutex_);
        if (!pending_) return std::nullopt;
        return offset_us_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        pending_ = false;
    }

private:
    mutable std::mutex mutex_;  // guards both fields
    bool pending_ = false;
    int64_t offset_us_ = 0;
};

}  // namespace vidmill
