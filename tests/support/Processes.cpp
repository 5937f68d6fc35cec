/*
 * Answers questions about other processes from their stat lines under /proc, which ties it to
 * Linux. ReadStat parses one such line, and the public functions build on it. Nothing is cached
 * between calls, so each result is a snapshot that may be stale once returned.
 */
#include "Processes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace vidmill::test {
namespace {

struct ProcessStat {
    // The kernel cuts a program's name to 15 characters here, so a longer name passed to
    // DescendantProcesses finds nothing.
    std::string name;
    char state = '?';
    pid_t parent = 0;
};

// Reads /proc/<pid>/stat: "pid (name) state ppid ..."; false when the process is gone.
bool ReadStat(pid_t pid, ProcessStat* stat) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) {
        return false;
    }
    const size_t open = line.find('(');
    // The name may itself hold spaces and parentheses, so it ends at the last one: "12 (a) b) S 7"
    // gives name "a) b", state S, parent 7.
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    stat->name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    rest >> stat->state >> stat->parent;
    return true;
}

}  // namespace

pid_t ParentProcess(pid_t pid) {
    ProcessStat stat;
    return ReadStat(pid, &stat) ? stat.parent : -1;
}

bool ProcessGone(pid_t pid) {
    ProcessStat stat;
    return !ReadStat(pid, &stat) || stat.state == 'Z';
}

bool WaitUntilGone(const std::vector<pid_t>& pids, std::chrono::seconds limit) {
    // One deadline covers the whole list, not each process.
    const auto until = std::chrono::steady_clock::now() + limit;
    for (const pid_t pid : pids) {
        while (!ProcessGone(pid)) {
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return true;
}

std::vector<pid_t> DescendantProcesses(pid_t ancestor, const std::string& name) {
    std::vector<std::pair<pid_t, ProcessStat>> running;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string file = entry.path().filename().string();
        if (file.empty() || file.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const auto pid = static_cast<pid_t>(std::stol(file));
        ProcessStat stat;
        // A process can end between the listing and this read; it is then left out, as zombies
        // are.
        if (ReadStat(pid, &stat) && stat.state != 'Z') {
            running.emplace_back(pid, stat);
        }
    }
    // Grows the family a generation at a time until no process joins it.
    std::vector<pid_t> family{ancestor};
    std::vector<pid_t> named;
    // If 30 (child of 20) is listed before 20 (child of ancestor 10), pass one adds 20, pass two
    // 30, and pass three ends the loop.
    for (size_t known = 0; known != family.size();) {
        known = family.size();
        for (const auto& [pid, stat] : running) {
            const bool child = std::find(family.begin(), family.end(), stat.parent) != family.end();
            if (child && std::find(family.begin(), family.end(), pid) == family.end()) {
                family.push_back(pid);
                // Other names still join the family, so that their children are found.
                if (stat.name == name) {
                    named.push_back(pid);
                }
            }
        }
    }
    return named;
}

}  // namespace vidmill::test
