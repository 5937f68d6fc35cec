#pragma once

#include "jobs/SourceStamp.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vidmill {

// A source to compare with its stamp, named by its task's id.
struct SourceToCheck {
    int taskId = 0;
    std::string path;
    SourceStamp stamp;
};

// What CheckSource found for a task's source.
struct SourceCheckResult {
    int taskId = 0;
    int check = 0;
};

// Checks sources on a thread of its own, so that thousands of them (on a slow, sleeping
// or removed disk) never hold up the thread that asks. done receives, on that thread,
// the sources that are gone or changed, once every source is checked; it is not called
// when the checks are cancelled first.
class SourceChecks {
public:
    SourceChecks(std::vector<SourceToCheck> sources, std::function<void(std::vector<SourceCheckResult>)> done);
    // Cancels what is still to check and waits for the thread (at most one check).
    ~SourceChecks();
    SourceChecks(const SourceChecks&) = delete;
    SourceChecks& operator=(const SourceChecks&) = delete;

private:
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
};

}  // namespace vidmill
