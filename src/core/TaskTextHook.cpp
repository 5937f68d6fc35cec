#include "TaskTextHook.h"

#include <atomic>

namespace vidmill {

namespace {

// Written on the user-interface thread, read by conversion threads.
std::atomic<TaskTextSink> g_sink{nullptr};

}  // namespace

void SetTaskTextHook(TaskTextSink sink) { g_sink.store(sink); }

void TaskTextHook(int jobId, const char* text) {
    if (const TaskTextSink sink = g_sink.load(); sink != nullptr) {
        sink(jobId, text);
    }
}

}  // namespace vidmill
