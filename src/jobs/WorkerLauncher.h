#pragma once

#include "jobs/WorkerMessages.h"

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vidmill {

// The worker program running as the launcher of this process's workers: it has loaded
// the libraries once and runs each job it is handed in a worker whose last job
// completed, or forks one, so that a job's process costs at most a fork instead of
// loading some two hundred libraries. It goes away with this process (it ends when its
// socket closes) and kills its workers then.
class WorkerLauncher {
public:
    ~WorkerLauncher();
    WorkerLauncher(const WorkerLauncher&) = delete;
    WorkerLauncher& operator=(const WorkerLauncher&) = delete;

    // Has the launcher of the program run the job whose worker end of the socket is
    // given in a worker, starting the launcher when none runs or it has gone: the
    // worker's process id and the job's number, or none with the reason ("cannot start
    // the converter program ..." or how the launcher ended).
    static std::optional<worker::Launched> Launch(const std::string& program, int jobSocket,
                                                  std::shared_ptr<WorkerLauncher>* launcher, std::string* reason);

    // Starts the launcher of the program unless one runs, so that it has loaded the
    // libraries when the first job comes; one that cannot start is reported by the
    // first job.
    static void StartAhead(const std::string& program);

    // Kills the worker of the job unless it has ended with it; the launcher then
    // reports its end on the job's socket.
    void Kill(uint32_t job);
    // Kills the launcher, which takes its workers with it: for a launcher that has
    // stopped answering.
    void End();

private:
    WorkerLauncher(pid_t pid, int socket) : pid_(pid), socket_(socket) {}
    static std::shared_ptr<WorkerLauncher> Start(const std::string& program, std::string* reason);
    std::optional<worker::Launched> Hand(int jobSocket, std::string* reason);
    bool Gone();
    // Kills and reaps the launcher: its wait status. Called with the lock held.
    int EndLocked();

    std::mutex mutex_;
    pid_t pid_;  // -1 once reaped
    int socket_;
};

}  // namespace vidmill
