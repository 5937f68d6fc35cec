/*
 * Hands commands from posting threads to a waiting one, in order of arrival; the wait checks the
 * queue under the lock, so a command posted earlier is not missed.
 */
#include "media/player/CommandQueue.h"

#include <utility>

namespace vidmill {

void CommandQueue::Post(PlayerCommand command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
    }
    posted_.notify_one();
}

PlayerCommand CommandQueue::Wait() {
    std::unique_lock lock(mutex_);
    posted_.wait(lock, [this] { return !commands_.empty(); });
    PlayerCommand command = std::move(commands_.front());
    commands_.pop_front();
    return command;
}

}  // namespace vidmill
