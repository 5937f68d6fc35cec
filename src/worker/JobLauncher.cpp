#include "worker/JobLauncher.h"

#include "jobs/WorkerMessages.h"
#include "worker/WorkerSession.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vidmill::worker {
namespace {

// Exit code of a forked worker whose launcher was gone before it could tie itself to it.
constexpr int kLauncherGone = 3;

// A worker forked for a job, with the launcher's copy of the job's socket, kept to
// report how the worker ended.
struct Worker {
    int socket = -1;
    bool exited = false;
    int status = 0;
};

class Launcher {
public:
    explicit Launcher(int socket) : socket_(socket) {}
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    int Run() {
        sigset_t child;
        sigemptyset(&child);
        sigaddset(&child, SIGCHLD);
        sigprocmask(SIG_BLOCK, &child, &mask_);
        children_ = signalfd(-1, &child, SFD_CLOEXEC | SFD_NONBLOCK);
        if (children_ < 0) {
            return EXIT_FAILURE;
        }
        while (Serve()) {
        }
        // The task manager has gone: its jobs end with it.
        for (const auto& [pid, worker] : workers_) {
            if (!worker.exited) {
                kill(pid, SIGKILL);
            }
        }
        return 0;
    }

private:
    // Waits for a request, an ended worker or room to report an end: false once the
    // task manager has closed its socket.
    bool Serve() {
        std::vector<pollfd> watched{{socket_, POLLIN, 0}, {children_, POLLIN, 0}};
        std::vector<pid_t> owed;  // ended workers whose job socket had no room for the report
        for (const auto& [pid, worker] : workers_) {
            if (worker.exited) {
                watched.push_back({worker.socket, POLLOUT, 0});
                owed.push_back(pid);
            }
        }
        if (poll(watched.data(), watched.size(), -1) < 0) {
            return errno == EINTR;
        }
        if (watched[1].revents != 0) {
            Reap();
        }
        for (size_t i = 0; i < owed.size(); ++i) {
            if (watched[i + 2].revents != 0) {
                ReportEnd(owed[i]);
            }
        }
        return watched[0].revents == 0 || Answer();
    }

    bool Answer() {
        std::string message;
        int socket = -1;
        if (ReceiveMessageWith(socket_, &message, &socket) != 1) {
            return false;
        }
        MessageReader reader(message);
        uint32_t pid = 0;
        if (reader.kind() == MessageKind::kLaunch && socket >= 0) {
            Launch(socket);
            return true;
        }
        if (reader.kind() == MessageKind::kKill && DecodeNumber(reader, &pid)) {
            // Only a worker not yet reaped: the id may be another process's after that.
            const auto worker = workers_.find(static_cast<pid_t>(pid));
            if (worker != workers_.end() && !worker->second.exited) {
                kill(worker->first, SIGKILL);
            }
        }
        if (socket >= 0) {
            close(socket);
        }
        return true;
    }

    void Launch(int socket) {
        const pid_t launcher = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            RunWorker(socket, launcher);
        }
        if (pid < 0) {
            SendMessage(socket_, EncodeNumber(MessageKind::kNotLaunched, static_cast<uint32_t>(errno)));
            close(socket);
            return;
        }
        workers_[pid] = Worker{socket};
        SendMessage(socket_, EncodeNumber(MessageKind::kLaunched, static_cast<uint32_t>(pid)));
    }

    // In the forked worker: ties it to the launcher, keeps only its own job's socket
    // (as descriptor 3) and the standard streams, and runs the job.
    [[noreturn]] void RunWorker(int socket, pid_t launcher) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != launcher) {
            _exit(kLauncherGone);
        }
        sigprocmask(SIG_SETMASK, &mask_, nullptr);
        dup2(socket, kWorkerSocket);
        close_range(kWorkerSocket + 1, ~0U, 0);
        const int code = RunWorkerSession(kWorkerSocket);
        // The libraries' finalisers and the launcher's exit handlers are the
        // launcher's: a worker only flushes its streams.
        std::fflush(nullptr);
        _exit(code);
    }

    void Reap() {
        signalfd_siginfo info;
        while (read(children_, &info, sizeof info) > 0) {
        }
        int status = 0;
        pid_t pid = 0;
        while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
            const auto worker = workers_.find(pid);
            if (worker != workers_.end()) {
                worker->second.exited = true;
                worker->second.status = status;
                ReportEnd(pid);
            }
        }
    }

    // Tells the job's socket how its worker ended, unless its queue is full; then it is
    // tried again when there is room.
    void ReportEnd(pid_t pid) {
        Worker& worker = workers_[pid];
        // What the task manager sent the worker and it never read goes, and nothing more
        // can come: a socket closed with unread data resets its peer, which would lose
        // this report.
        shutdown(worker.socket, SHUT_RD);
        char unread[1];
        while (recv(worker.socket, unread, sizeof unread, MSG_DONTWAIT | MSG_TRUNC) > 0) {
        }
        const std::string message = EncodeNumber(MessageKind::kExited, static_cast<uint32_t>(worker.status));
        if (send(worker.socket, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 &&
            (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        close(worker.socket);
        workers_.erase(pid);
    }

    int socket_;
    int children_ = -1;
    sigset_t mask_{};
    std::map<pid_t, Worker> workers_;
};

}  // namespace

int RunJobLauncher(int socket) { return Launcher(socket).Run(); }

}  // namespace vidmill::worker
