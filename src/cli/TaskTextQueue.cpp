/*
 * Collects text lines from conversion threads behind a mutex until Take hands them over in one
 * batch. The sink is a plain function without context, so it finds the queue through a global
 * pointer, set before the hook is installed.
 */
#include "cli/TaskTextQueue.h"

#include "core/TaskTextHook.h"

#include <atomic>

namespace vidmill::cli {
namespace {

// The queue the hook fills; the hook itself is a plain function.
std::atomic<TaskTextQueue*> g_queue{nullptr};

void Receive(int jobId, const char* text) {
    if (TaskTextQueue* queue = g_queue.load()) {
        queue->Push(jobId, text);
    }
}

}  // namespace

TaskTextQueue::TaskTextQueue() {
    g_queue = this;
    SetTaskTextHook(Receive);
}

TaskTextQueue::~TaskTextQueue() {
    SetTaskTextHook(nullptr);
    g_queue = nullptr;
}

void TaskTextQueue::Push(int jobId, const char* text) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(jobId, text);
}

std::vector<std::pair<int, std::string>> TaskTextQueue::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
}

}  // namespace vidmill::cli
