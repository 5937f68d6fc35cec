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

int main(int argc, char** argv) {
    // Never outlive the parent: a killed parent takes its workers with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 3 || std::strcmp(argv[1], "--parent") != 0) {
        std::fprintf(stderr, "vidmill-worker runs one conversion for vidmill and vidmill-cli, which start it.\n");
        return 2;
    }
    // A parent that died before the death signal was armed has left us to init.
    if (getppid() != static_cast<pid_t>(std::strtol(argv[2], nullptr, 10))) {
        return 3;
    }
    return vidmill::worker::RunWorkerSession(vidmill::worker::kWorkerSocket);
}
