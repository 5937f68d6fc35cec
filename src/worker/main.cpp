// vidmill-worker: runs one conversion for the task manager of vidmill or vidmill-cli,
// which start it with the job's socket as descriptor 3.
#include "worker/WorkerSession.h"
#include "jobs/WorkerMessages.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: vidmill-worker --parent PID\n"
    "runs one conversion for vidmill or vidmill-cli, which start it with the job's\n"
    "socket as descriptor 3; it is not run by hand\n"
    "exit status: 0 once the job's end is reported, 2 for a usage error, 3 when the\n"
    "parent is gone, 4 when no job came, 5 when the parent went away during the job\n"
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
    // Never outlive the parent: a killed parent takes its workers with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 3 || std::strcmp(argv[1], "--parent") != 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // A parent that died before the death signal was armed has left us to init.
    if (getppid() != static_cast<pid_t>(std::strtol(argv[2], nullptr, 10))) {
        return 3;
    }
    return vidmill::worker::RunWorkerSession(vidmill::worker::kWorkerSocket);
}
