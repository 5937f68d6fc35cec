/*
 * Turns stop signals and wake-ups from other threads into readable descriptors, a signalfd and an
 * eventfd, that one poll call can wait on together. The constructor must run before other threads
 * start, as they inherit its signal mask.
 */
#include "cli/RunSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace vidmill::cli {
namespace {

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

RunSignals::RunSignals() {
    const sigset_t set = StopSignals();
    // Blocked before the signalfd is created: an unblocked SIGINT would take its default action
    // instead of staying pending to be read.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signals_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

RunSignals::~RunSignals() {
    for (const int fd : {signals_, wake_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

int RunSignals::Wait(std::chrono::milliseconds timeout) {
    pollfd fds[2] = {{signals_, POLLIN, 0}, {wake_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(timeout.count()));
    if (ready <= 0) {
        return 0;
    }
    // Reading resets the eventfd to zero, so several Wake calls end one wait; a signal that
    // arrived together with them is still returned below.
    if ((fds[1].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        while (::read(wake_, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    if ((fds[0].revents & POLLIN) != 0) {
        signalfd_siginfo info{};
        if (::read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            return static_cast<int>(info.ssi_signo);
        }
    }
    return 0;
}

void RunSignals::Wake() {
    const std::uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

}  // namespace vidmill::cli
