#include "worker/JobLauncher.h"

#include "jobs/WorkerMessages.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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

using Clock = std::chrono::steady_clock;

// Exit code of a forked worker whose launcher was gone before it could tie itself to it.
constexpr int kLauncherGone = 3;

// A worker forked by the launcher.
struct Worker {
    int control = -1;     // the launcher's end of its control socket; -1 once it hung up
    int job = -1;         // the launcher's copy of the socket of the job it runs; -1 while idle
    uint32_t number = 0;  // the number of that job
    bool exited = false;
    int status = 0;
    Clock::time_point idleSince;
};

// Makes the socket take nothing more and drops what it holds unread: a Unix socket
// closed with unread data resets its peer, which would lose what was sent last.
void DropUnread(int socket) {
    shutdown(socket, SHUT_RD);
    char unread[1];
    while (recv(socket, unread, sizeof unread, MSG_DONTWAIT | MSG_TRUNC) > 0) {
    }
}

class Launcher {
public:
    Launcher(int socket, const WorkerBounds& bounds) : socket_(socket), bounds_(bounds) {}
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
        // The task manager has gone: its jobs end with it, and the idle workers too.
        for (const auto& [pid, worker] : workers_) {
            if (!worker.exited) {
                kill(pid, SIGKILL);
            }
        }
        return 0;
    }

private:
    // Waits for a request, an ended worker, a worker's word, room to report an end or
    // the time to retire an idle worker: false once the task manager has closed its
    // socket.
    bool Serve() {
        std::vector<pollfd> watched{{socket_, POLLIN, 0}, {children_, POLLIN, 0}};
        std::vector<pid_t> whose;  // the worker of each further entry
        for (const auto& [pid, worker] : workers_) {
            if (worker.exited) {
                // Ended, and its job socket had no room for the report.
                watched.push_back({worker.job, POLLOUT, 0});
                whose.push_back(pid);
            } else if (worker.control >= 0) {
                watched.push_back({worker.control, POLLIN, 0});
                whose.push_back(pid);
            }
        }
        if (poll(watched.data(), watched.size(), IdleTimeout()) < 0) {
            return errno == EINTR;
        }
        if (watched[1].revents != 0) {
            Reap();
        }
        for (size_t i = 0; i < whose.size(); ++i) {
            const auto worker = workers_.find(whose[i]);
            if (watched[i + 2].revents == 0 || worker == workers_.end()) {
                continue;
            }
            if (worker->second.exited) {
                ReportEnd(worker->first);
            } else if (worker->second.control == watched[i + 2].fd) {
                Hear(worker->first);
            }
        }
        RetireIdle();
        // Workers that have just become free are taken into account first.
        return watched[0].revents == 0 || Answer();
    }

    // Milliseconds until the longest idle worker is to retire, or -1 with none idle.
    int IdleTimeout() const {
        if (idle_.empty()) {
            return -1;
        }
        const auto left = workers_.at(idle_.front()).idleSince + bounds_.idle - Clock::now();
        return static_cast<int>(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
    }

    // A worker that has waited for a job for its limit is retired: its control socket
    // closes, and it exits.
    void RetireIdle() {
        while (!idle_.empty() && Clock::now() - workers_.at(idle_.front()).idleSince >= bounds_.idle) {
            Worker& worker = workers_.at(idle_.front());
            close(worker.control);
            worker.control = -1;
            idle_.erase(idle_.begin());
        }
    }

    // A worker says it has ended its job and takes another, or has hung up.
    void Hear(pid_t pid) {
        Worker& worker = workers_.at(pid);
        std::string message;
        if (ReceiveMessage(worker.control, &message) != 1) {
            // It is ending: it takes no job, and is reaped.
            close(worker.control);
            worker.control = -1;
            std::erase(idle_, pid);
            return;
        }
        if (MessageReader(message).kind() == MessageKind::kIdle && worker.job >= 0) {
            // Its owner sees the job over once this last copy of the socket closes.
            DropUnread(worker.job);
            close(worker.job);
            worker.job = -1;
            worker.number = 0;
            worker.idleSince = Clock::now();
            idle_.push_back(pid);
        }
    }

    bool Answer() {
        std::string message;
        int socket = -1;
        if (ReceiveMessageWith(socket_, &message, &socket) != 1) {
            return false;
        }
        MessageReader reader(message);
        uint32_t number = 0;
        if (reader.kind() == MessageKind::kLaunch && socket >= 0) {
            Launch(socket);
            return true;
        }
        if (reader.kind() == MessageKind::kKill && DecodeNumber(reader, &number) && number != 0) {
            // Only the worker of that job while it runs it: the worker may have gone on
            // to another job, and its id may be another process's once it is reaped.
            for (const auto& [pid, worker] : workers_) {
                if (worker.number == number && !worker.exited) {
                    kill(pid, SIGKILL);
                }
            }
        }
        if (socket >= 0) {
            close(socket);
        }
        return true;
    }

    // Hands the job to the worker that became free last, or forks one for it.
    void Launch(int socket) {
        while (!idle_.empty()) {
            const pid_t pid = idle_.back();
            idle_.pop_back();
            Worker& worker = workers_.at(pid);
            if (SendMessageWith(worker.control, EncodeCommand(MessageKind::kTake), socket)) {
                Assign(pid, socket);
                return;
            }
            // It is ending, and is reaped with nothing to report.
            close(worker.control);
            worker.control = -1;
        }
        int control[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, control) != 0) {
            Refuse(socket);
            return;
        }
        const pid_t launcher = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            RunWorker(socket, control[1], launcher);
        }
        close(control[1]);
        if (pid < 0) {
            close(control[0]);
            Refuse(socket);
            return;
        }
        workers_[pid].control = control[0];
        Assign(pid, socket);
    }

    void Assign(pid_t pid, int socket) {
        Worker& worker = workers_.at(pid);
        worker.job = socket;
        if (++lastJob_ == 0) {
            lastJob_ = 1;
        }
        worker.number = lastJob_;
        SendMessage(socket_, EncodeLaunched({static_cast<uint32_t>(pid), worker.number}));
    }

    void Refuse(int socket) {
        SendMessage(socket_, EncodeNumber(MessageKind::kNotLaunched, static_cast<uint32_t>(errno)));
        close(socket);
    }

    // In the forked worker: ties it to the launcher, keeps only its job's socket (as
    // kWorkerSocket), its control socket (as kControlSocket) and the standard streams,
    // and runs its jobs.
    [[noreturn]] void RunWorker(int socket, int control, pid_t launcher) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != launcher) {
            _exit(kLauncherGone);
        }
        sigprocmask(SIG_SETMASK, &mask_, nullptr);
        dup2(socket, kWorkerSocket);
        if (control != kControlSocket) {
            dup3(control, kControlSocket, O_CLOEXEC);
        }
        close_range(kControlSocket + 1, ~0U, 0);
        const int code = RunWorkerJobs(bounds_);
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
            const auto found = workers_.find(pid);
            if (found == workers_.end()) {
                continue;
            }
            Worker& worker = found->second;
            worker.exited = true;
            worker.status = status;
            if (worker.control >= 0) {
                close(worker.control);
                worker.control = -1;
            }
            std::erase(idle_, pid);
            if (worker.job >= 0) {
                ReportEnd(pid);
            } else {
                workers_.erase(found);
            }
        }
    }

    // Tells the job's socket how its worker ended, unless its queue is full; then it is
    // tried again when there is room.
    void ReportEnd(pid_t pid) {
        Worker& worker = workers_.at(pid);
        // What the task manager sent the worker and it never read goes, and nothing more
        // can come.
        DropUnread(worker.job);
        const std::string message = EncodeNumber(MessageKind::kExited, static_cast<uint32_t>(worker.status));
        if (send(worker.job, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 &&
            (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        close(worker.job);
        workers_.erase(pid);
    }

    int socket_;
    WorkerBounds bounds_;
    int children_ = -1;
    sigset_t mask_{};
    std::map<pid_t, Worker> workers_;
    std::vector<pid_t> idle_;  // workers waiting for a job, the one waiting longest first
    uint32_t lastJob_ = 0;
};

}  // namespace

int RunJobLauncher(int socket, const WorkerBounds& bounds) { return Launcher(socket, bounds).Run(); }

}  // namespace vidmill::worker
