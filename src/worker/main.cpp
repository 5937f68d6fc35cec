// vidmill-worker: runs the conversions of vidmill or vidmill-cli, which start it with
// a socket as descriptor 3 and hand it each job; each job runs in a process of its own,
// forked from this one.
#include "jobs/WorkerMessages.h"
#include "worker/JobLauncher.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: vidmill-worker --parent PID\n"
    "runs the conversions of vidmill or vidmill-cli, which start it with a socket as\n"
    "descriptor 3 and hand it each job; each job runs in a process of its own, forked\n"
    "from this one, and every one of them ends when the parent goes away; it is not run\n"
    "by hand\n"
    "exit status: 0 once the parent has gone, 2 for a usage error, 3 when the parent\n"
    "was gone before it started\n"
    "\n"
    "options:\n"
    "  --parent PID           the process that started it\n"
    "  -h, --help             show this help\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 3 || std::strcmp(argv[1], "--parent") != 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // A parent that died before we started has left us to init. A parent that dies
    // later closes the socket, which ends us and the workers.
    if (getppid() != static_cast<pid_t>(std::strtol(argv[2], nullptr, 10))) {
        return 3;
    }
    return vidmill::worker::RunJobLauncher(vidmill::worker::kWorkerSocket);
}
