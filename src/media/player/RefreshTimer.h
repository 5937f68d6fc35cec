#pragma once

#include <cstdint>

namespace vidmill {

class CommandQueue;

// Posts refresh commands to one player's queue after a delay, from SDL's timer thread.
// The queue is reachable only while this object lives: a timer that fires after its
// player has closed finds nothing to post to.
class RefreshTimer {
public:
    explicit RefreshTimer(CommandQueue& queue);
    ~RefreshTimer();
    RefreshTimer(const RefreshTimer&) = delete;
    RefreshTimer& operator=(const RefreshTimer&) = delete;

    // One refresh after the given number of milliseconds (at least 1).
    bool Schedule(int milliseconds);

private:
    uintptr_t id_;
};

}  // namespace vidmill
