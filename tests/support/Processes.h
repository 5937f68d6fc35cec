#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vidmill::test {

// True once the process is gone: reaped, or a zombie nobody has reaped yet.
bool ProcessGone(pid_t pid);

// Waits until every process of the list is gone; false when one still runs after the
// limit.
bool WaitUntilGone(const std::vector<pid_t>& pids, std::chrono::seconds limit = std::chrono::seconds(10));

// The running children of parent whose program name (as /proc shows it) is name.
std::vector<pid_t> ChildProcesses(pid_t parent, const std::string& name);

}  // namespace vidmill::test
