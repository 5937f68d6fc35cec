#include "ProcessWait.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace vidmill {

namespace {

// A process that has exited but waits for its parent shows state 'Z' in /proc.
bool IsZombie(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool IsRunning(int pid) { return (kill(pid, 0) == 0 || errno == EPERM) && !IsZombie(pid); }

}  // namespace

void WaitForProcessExit(int pid) {
    if (pid <= 0) {
        return;
    }
    // A process descriptor becomes readable when the process exits.
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (descriptor >= 0) {
        pollfd watch{descriptor, POLLIN, 0};
        while (poll(&watch, 1, -1) < 0 && errno == EINTR) {
        }
        close(descriptor);
        return;
    }
    while (IsRunning(pid)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

}  // namespace vidmill
