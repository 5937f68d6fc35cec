#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vidmill::test {

// The parent of a running process, or -1 once it is gone.
pid_t ParentProcess(pid_t pid);

// True once the process is gone: reaped, or a zombie nobody has reaped yet.
bool ProcessGone(pid_t pid);

// Waits until every process of the list is gone; false when one still runs after the
// limit.
bool WaitUntilGone(const std::vector<pid_t>& pids, std::chrono::seconds limit = std::chrono::seconds(10));

// The running descendants of ancestor (children, their children ...) whose program
// name (as /proc shows it) is name.
std::vector<pid_t> DescendantProcesses(pid_t ancestor, const std::string& name);

}  // namespace vidmill::test
