/*
 * Keeps one running launcher process per program path and has it start a worker for a job on
 * request. Launch finds or starts the launcher in a shared table, then Hand sends it the job's
 * socket and waits for the answer. Whoever launched a job keeps a shared pointer to its launcher,
 * so Kill and End still reach that launcher after the table has replaced it. A process id of -1
 * marks a launcher that has been waited for. The table's mutex is taken before a launcher's own,
 * and Kill and End take just the latter.
 */
#include "jobs/WorkerLauncher.h"

#include "jobs/WorkerEncoder.h"
#include "jobs/WorkerMessages.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vidmill {
namespace {

using worker::MessageKind;

// How long a launcher may take to answer: it loads the libraries before its first answer.
constexpr int kAnswerLimitMs = 10000;

// Starts the program with its socket as descriptor 3, in a process group of its own (a
// terminal's Ctrl+C is its parent's to handle), with default signal handling and
// nothing blocked. The process id, or -1 with errno's code in *error.
pid_t Spawn(const std::string& program, int socket, int* error) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The sockets are created close-on-exec; the duplicate made here is not, so it alone stays
    // open in the new program.
    posix_spawn_file_actions_adddup2(&actions, socket, worker::kWorkerSocket);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A signal ignored in this process would stay ignored across the exec, so these are reset
    // explicitly.
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    const std::string parent = std::to_string(getpid());
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--parent"),
                          const_cast<char*>(parent.c_str()), nullptr};
    // Every symbol bound once, in the launcher, rather than again in each forked worker.
    std::vector<char*> environment;
    static char bindNow[] = "LD_BIND_NOW=1";
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // An inherited entry is dropped so that the one appended below is the sole setting; 12 is
        // the length of "LD_BIND_NOW=".
        if (std::strncmp(*variable, "LD_BIND_NOW=", 12) != 0) {
            environment.push_back(*variable);
        }
    }
    environment.push_back(bindNow);
    environment.push_back(nullptr);
    pid_t pid = -1;
    *error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error code instead of setting errno.
    return *error == 0 ? pid : -1;
}

// The running launcher of each worker program.
struct Launchers {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<WorkerLauncher>> byProgram;
};

Launchers& TheLaunchers() {
    static Launchers launchers;
    return launchers;
}

}  // namespace

WorkerLauncher::~WorkerLauncher() { close(socket_); }

std::shared_ptr<WorkerLauncher> WorkerLauncher::Start(const std::string& program, std::string* reason) {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        *reason = std::string("cannot start the converter program: ") + std::strerror(errno);
        return nullptr;
    }
    int error = 0;
    const pid_t pid = Spawn(program, sockets[1], &error);
    // If this process kept its copy of the launcher's end, the launcher's exit would not show as a
    // hangup, and Hand would wait out its whole limit.
    close(sockets[1]);
    if (pid < 0) {
        close(sockets[0]);
        *reason = "cannot start the converter program \"" + program + "\": " + std::strerror(error);
        return nullptr;
    }
    return std::shared_ptr<WorkerLauncher>(new WorkerLauncher(pid, sockets[0]));
}

// A failure here goes unreported: the entry stays empty, and the next Launch tries again and gives
// its own reason.
void WorkerLauncher::StartAhead(const std::string& program) {
    Launchers& launchers = TheLaunchers();
    std::lock_guard lock(launchers.mutex);
    std::shared_ptr<WorkerLauncher>& running = launchers.byProgram[program];
    if (!running || running->Gone()) {
        std::string reason;
        running = Start(program, &reason);
    }
}

std::optional<worker::Launched> WorkerLauncher::Launch(const std::string& program, int jobSocket,
                                                       std::shared_ptr<WorkerLauncher>* launcher, std::string* reason) {
    Launchers& launchers = TheLaunchers();
    std::lock_guard lock(launchers.mutex);
    std::shared_ptr<WorkerLauncher>& running = launchers.byProgram[program];
    // A launcher that served earlier jobs may have gone since (killed, or ended as
    // one that stopped answering): a new one takes its place once.
    if (running && running->Gone()) {
        running.reset();
    }
    const bool fresh = !running;
    if (fresh) {
        running = Start(program, reason);
        if (!running) {
            return std::nullopt;
        }
    }
    std::optional<worker::Launched> launched = running->Hand(jobSocket, reason);
    // A second attempt is made just for a launcher that served before and turned out dead during
    // the request. One that answered that it could not start a worker is still alive, so its
    // reason stands.
    if (!launched && !fresh && running->Gone()) {
        running = Start(program, reason);
        if (!running) {
            return std::nullopt;
        }
        launched = running->Hand(jobSocket, reason);
    }
    *launcher = running;
    return launched;
}

// The lock is held from request to answer, so two callers cannot take each other's answers; a Kill
// meanwhile waits for it.
std::optional<worker::Launched> WorkerLauncher::Hand(int jobSocket, std::string* reason) {
    std::lock_guard lock(mutex_);
    if (pid_ < 0) {
        *reason = "the converter stopped unexpectedly";
        return std::nullopt;
    }
    std::string answer;
    pollfd watched{socket_, POLLIN, 0};
    // Stays 0 when the request cannot be sent, which leads to the same ending as silence.
    int answered = 0;
    if (worker::SendMessageWith(socket_, worker::EncodeCommand(MessageKind::kLaunch), jobSocket)) {
        while ((answered = poll(&watched, 1, kAnswerLimitMs)) < 0 && errno == EINTR) {
        }
    }
    if (answered > 0 && worker::ReceiveMessage(socket_, &answer) == 1) {
        worker::Launched launched;
        worker::MessageReader reader(answer);
        if (reader.kind() == MessageKind::kLaunched && worker::DecodeLaunched(reader, &launched)) {
            return launched;
        }
        uint32_t error = 0;
        if (reader.kind() == MessageKind::kNotLaunched && worker::DecodeNumber(reader, &error)) {
            *reason = std::string("cannot start the converter: ") + std::strerror(static_cast<int>(error));
            return std::nullopt;
        }
    }
    // Gone, silent or speaking another language: it is ended, and says how.
    *reason = DescribeWorkerEnd(EndLocked());
    return std::nullopt;
}

bool WorkerLauncher::Gone() {
    std::lock_guard lock(mutex_);
    if (pid_ < 0) {
        return true;
    }
    int status = 0;
    // With WNOHANG this returns 0 at once while the process runs. Success also reaps it, so the id
    // must be forgotten before the system reuses it.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
    }
    return false;
}

// Just asks: the worker's end arrives later as a report on the job's own socket.
void WorkerLauncher::Kill(uint32_t job) {
    std::lock_guard lock(mutex_);
    worker::SendMessage(socket_, worker::EncodeNumber(MessageKind::kKill, job));
}

void WorkerLauncher::End() {
    std::lock_guard lock(mutex_);
    EndLocked();
}

// A launcher that had already exited keeps its own status, since the signal does not alter a
// process waiting to be reaped: exit code 3 is reported as 3, while a silent one shows signal 9.
// Returns 0 when it was reaped earlier. The caller holds the mutex.
int WorkerLauncher::EndLocked() {
    int status = 0;
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    return status;
}

}  // namespace vidmill
