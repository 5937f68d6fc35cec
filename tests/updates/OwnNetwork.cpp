/*
 * Runs a function in a forked child that first moves into fresh user and network namespaces, then
 * hands the outcome back as an exit status. The child ends with 0 for no failed expectation, 1 for
 * a failed one and 125 when the setup failed; the parent waits and translates that. Whatever the
 * body changes in memory stays in the child.
 */
#include "OwnNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstring>

namespace vidmill::test {

namespace {

// The child's exit status when the namespace could not be made.
constexpr int kNoNamespace = 125;

bool BringUpLoopbackWithOutsideAddress() {
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (control < 0) {
        return false;
    }
    ifreq loopback{};
    std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(control, SIOCGIFFLAGS, &loopback) == 0;
    loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP);
    ok = ok && ioctl(control, SIOCSIFFLAGS, &loopback) == 0;
    // The label lo:1 adds a second address to the interface; setting it on lo itself would replace
    // 127.0.0.1.
    ifreq alias{};
    std::strncpy(alias.ifr_name, "lo:1", IFNAMSIZ - 1);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ok = ok && inet_pton(AF_INET, kOutsideAddress, &address.sin_addr) == 1;
    std::memcpy(&alias.ifr_addr, &address, sizeof address);
    ok = ok && ioctl(control, SIOCSIFADDR, &alias) == 0;
    close(control);
    return ok;
}

}  // namespace

std::optional<bool> RunInOwnNetwork(const std::function<void()>& body) {
    // Output still buffered here would be copied by fork and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return std::nullopt;
    }
    if (child == 0) {
        // A new user namespace gives the rights to set up the network namespace.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0 || !BringUpLoopbackWithOutsideAddress()) {
            _exit(kNoNamespace);
        }
        body();
        std::fflush(nullptr);
        // _exit skips the exit handlers and static destructors inherited from the parent, which
        // belong to the test run.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) {
        return std::nullopt;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vidmill::test
