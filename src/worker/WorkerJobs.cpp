#include "worker/WorkerJobs.h"

#include "jobs/WorkerMessages.h"
#include "worker/WorkerSession.h"

#include <cstdio>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace vidmill::worker {
namespace {

// The process's private resident memory (RssAnon) in KiB, or -1 when unknown.
long PrivateResidentKb() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) {
        return -1;
    }
    long kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "RssAnon: %ld kB", &kb) == 1) {
            break;
        }
    }
    std::fclose(status);
    return kb;
}

// Tells the launcher the worker is free and waits for the next job, whose socket then
// becomes the job socket: false when the launcher closes the control socket instead
// (it retires the worker, or has gone).
bool TakeNextJob() {
    if (!SendMessage(kControlSocket, EncodeCommand(MessageKind::kIdle))) {
        return false;
    }
    std::string message;
    int socket = -1;
    while (ReceiveMessageWith(kControlSocket, &message, &socket) == 1) {
        if (MessageReader(message).kind() == MessageKind::kTake && socket >= 0) {
            // It may have come as kWorkerSocket itself, closed after the last job.
            if (socket != kWorkerSocket) {
                dup2(socket, kWorkerSocket);
                close(socket);
            }
            return true;
        }
        if (socket >= 0) {
            close(socket);
        }
    }
    return false;
}

}  // namespace

int RunWorkerJobs(const WorkerBounds& bounds) {
    const long startKb = PrivateResidentKb();
    for (int jobs = 1;; ++jobs) {
        const SessionEnd end = RunWorkerSession(kWorkerSocket, jobs < bounds.jobs);
        if (!end.takesAnotherJob) {
            return end.exitCode;
        }
        // The job is over for its owner once the launcher has closed its copy too.
        close(kWorkerSocket);
        // What the job freed goes back to the system, unless it is little: handing
        // back a few MB costs the next job as much again in page faults.
        long nowKb = PrivateResidentKb();
        if (nowKb - startKb > bounds.trimKb) {
            malloc_trim(0);
            nowKb = PrivateResidentKb();
        }
        if (startKb < 0 || nowKb < 0 || nowKb - startKb > bounds.growthKb || !TakeNextJob()) {
            return 0;
        }
    }
}

}  // namespace vidmill::worker
