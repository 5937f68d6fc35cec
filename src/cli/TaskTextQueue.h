#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vidmill::cli {

// Carries the lines that conversion threads report for their jobs to the main thread,
// which hands them to the task manager. While one exists it is the task text hook.
class TaskTextQueue {
public:
    TaskTextQueue();
    ~TaskTextQueue();
    TaskTextQueue(const TaskTextQueue&) = delete;
    TaskTextQueue& operator=(const TaskTextQueue&) = delete;

    // Any thread.
    void Push(int jobId, const char* text);
    // The lines that arrived since the last call (job id, text), in arrival order.
    std::vector<std::pair<int, std::string>> Take();

private:
    std::mutex mutex_;
    std::vector<std::pair<int, std::string>> lines_;
};

}  // namespace vidmill::cli
