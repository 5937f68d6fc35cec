#pragma once

#include "media/player/PlayerCommands.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace vidmill {

// The player thread's inbox: any thread posts, the player thread waits.
class CommandQueue {
public:
    void Post(PlayerCommand command);
    // Blocks until a command arrives and returns the oldest.
    PlayerCommand Wait();

private:
    std::mutex mutex_;  // guards commands_
    std::condition_variable posted_;
    std::deque<PlayerCommand> commands_;
};

}  // namespace vidmill
