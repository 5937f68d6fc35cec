#include "core/TaskTextHook.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace vidmill {
namespace {

// Written on the user-interface thread; read by conversion threads, which call
// the hook under the shared lock so that emptying it waits for calls in progress.
std::shared_mutex g_hookMutex;
TaskTextHook g_hook;

}  // namespace

void SetTaskTextHook(TaskTextHook hook) {
    std::unique_lock lock(g_hookMutex);
    g_hook = std::move(hook);
}

bool PostTaskText(int jobId, const std::string& text) {
    std::shared_lock lock(g_hookMutex);
    if (!g_hook) {
        return false;
    }
    g_hook(jobId, text);
    return true;
}

}  // namespace vidmill
