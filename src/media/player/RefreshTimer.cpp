#include "media/player/RefreshTimer.h"

#include "media/player/CommandQueue.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace vidmill {
namespace {

// The queues that timers may post to, by registration number. A timer carries the
// number, never the queue's address.
struct Registry {
    std::mutex mutex;  // guards everything below; timer thread and player threads
    std::map<uintptr_t, CommandQueue*> queues;
    uintptr_t last_id = 0;
};

Registry& Queues() {
    static Registry registry;
    return registry;
}

Uint32 Fire(Uint32 /*interval*/, void* param) {
    Registry& registry = Queues();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.queues.find(reinterpret_cast<uintptr_t>(param));
    if (found != registry.queues.end()) found->second->Post({PlayerCommandCode::kRefresh, 0, {}});
    return 0;  // one shot
}

}  // namespace

RefreshTimer::RefreshTimer(CommandQueue& queue) {
    Registry& registry = Queues();
    std::lock_guard lock(registry.mutex);
    id_ = ++registry.last_id;
    registry.queues[id_] = &queue;
}

RefreshTimer::~RefreshTimer() {
    Registry& registry = Queues();
    std::lock_guard lock(registry.mutex);
    registry.queues.erase(id_);
}

bool RefreshTimer::Schedule(int milliseconds) {
    return SDL_AddTimer(static_cast<Uint32>(std::max(milliseconds, 1)), Fire, reinterpret_cast<void*>(id_)) != 0;
}

}  // namespace vidmill
