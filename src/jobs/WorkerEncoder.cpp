#include "jobs/WorkerEncoder.h"

#include "app/ProcessFlags.h"
#include "app/ProgramFolder.h"
#include "av/AvLibrary.h"
#include "catalogue/OutputNames.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <utility>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vidmill {
namespace {

using worker::MessageKind;

// How long a worker that reported its end or closed its socket may take to exit.
constexpr std::chrono::milliseconds kExitLimit{5000};

std::string LowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// Starts the worker program with its socket as descriptor 3, in a process group of its
// own (a terminal's Ctrl+C is its parent's to handle), with default signal handling
// and nothing blocked. The process id, or -1 with errno's code in *error.
pid_t SpawnWorker(const std::string& program, int socket, int* error) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, socket, worker::kWorkerSocket);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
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
    pid_t pid = -1;
    *error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return *error == 0 ? pid : -1;
}

// A worker with the socket of its reports, or pid -1.
struct StartedWorker {
    pid_t pid = -1;
    int socket = -1;
};

StartedWorker StartWorker(const std::string& program, int* error) {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        *error = errno;
        return {};
    }
    const pid_t pid = SpawnWorker(program, sockets[1], error);
    close(sockets[1]);
    if (pid < 0) {
        close(sockets[0]);
        return {};
    }
    return {pid, sockets[0]};
}

// One worker started ahead for the next job: a worker takes about 0.2 s to load the
// libraries, which the next job then does not wait for. It waits for its job; it goes
// with its parent like any worker.
struct SpareWorker {
    std::mutex mutex;
    std::string program;
    StartedWorker worker;
};

SpareWorker& Spare() {
    static SpareWorker spare;
    return spare;
}

// The spare worker of the program when it still waits, else a worker started now.
StartedWorker TakeWorker(const std::string& program, int* error) {
    SpareWorker& spare = Spare();
    StartedWorker taken;
    {
        std::lock_guard lock(spare.mutex);
        const StartedWorker waiting = std::exchange(spare.worker, StartedWorker());
        if (waiting.pid > 0) {
            int status = 0;
            if (waitpid(waiting.pid, &status, WNOHANG) == 0 && spare.program == program) {
                taken = waiting;
            } else {
                kill(waiting.pid, SIGKILL);
                waitpid(waiting.pid, &status, 0);
                close(waiting.socket);
            }
        }
    }
    return taken.pid > 0 ? taken : StartWorker(program, error);
}

void StartSpareWorker(const std::string& program) {
    SpareWorker& spare = Spare();
    std::lock_guard lock(spare.mutex);
    if (spare.worker.pid > 0) {
        return;
    }
    int error = 0;
    spare.program = program;
    spare.worker = StartWorker(program, &error);
}

}  // namespace

std::string WorkerProgramPath() { return ExecutableFolder() + "vidmill-worker"; }

std::string DescribeWorkerEnd(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = strsignal(signal);
        return "the converter stopped unexpectedly (signal " + std::to_string(signal) +
               (name != nullptr ? ", " + LowerFirst(name) : std::string()) + ")";
    }
    if (WIFEXITED(status)) {
        return "the converter stopped unexpectedly (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
    }
    return "the converter stopped unexpectedly";
}

std::unique_ptr<CEncoder> MakeWorkerEncoder(EncoderKind kind) {
    if (kind == EncoderKind::kNone) {
        return nullptr;
    }
    return std::make_unique<CWorkerEncoder>();
}

CWorkerEncoder::CWorkerEncoder(std::string program, std::chrono::milliseconds stopLimit)
    : program_(std::move(program)), stopLimit_(stopLimit) {}

CWorkerEncoder::~CWorkerEncoder() {
    if (reader_.joinable()) {
        Stop();
    }
    if (socket_ >= 0) {
        close(socket_);
    }
}

int CWorkerEncoder::Start(const EncoderJob& job) {
    state_ = kEncoderRunning;
    // The reservation made when the job was composed, as the worker records it too.
    files_.AddUnfinished(PartialOutputName(job.outputPath));
    int error = 0;
    const StartedWorker started = TakeWorker(program_, &error);
    if (started.pid < 0) {
        FailAtOnce("cannot start the converter program \"" + program_ + "\": " + std::strerror(error));
        return 0;
    }
    {
        std::lock_guard lock(pidMutex_);
        pid_ = started.pid;
    }
    socket_ = started.socket;
    // A worker that is gone already shows as the end of its reports.
    worker::SendMessage(socket_, worker::EncodeJob({job, ProgramFolder(), g_background.load(), av::GetLogLevel()}));
    reader_ = std::thread([this] { ReadReports(); });
    StartSpareWorker(program_);
    return 0;
}

void CWorkerEncoder::FailAtOnce(const std::string& reason) {
    EmitText(("Error: " + reason + "\n").c_str());
    files_.RemoveUnfinished();
    progress_ = kProgressNotCompleted;
    state_ = kEncoderFailed;
    NotifyEnded();
}

void CWorkerEncoder::Command(MessageKind kind) {
    ++commandsSent_;
    worker::SendMessage(socket_, worker::EncodeCommand(kind));
}

void CWorkerEncoder::Stop() {
    if (reader_.joinable()) {
        stopping_ = true;
        Command(MessageKind::kStop);
        {
            std::unique_lock lock(endMutex_);
            if (!endChanged_.wait_for(lock, stopLimit_, [this] { return ended_; })) {
                KillWorker();
            }
        }
        reader_.join();
    }
    state_ = kEncoderStopped;
}

int CWorkerEncoder::Pause() {
    int state = state_.load();
    while ((state == kEncoderRunning || state == kEncoderIdle) &&
           !state_.compare_exchange_weak(state, kEncoderPaused)) {
    }
    if (state_.load() == kEncoderPaused && reader_.joinable()) {
        Command(MessageKind::kPause);
    }
    return 0;
}

int CWorkerEncoder::Resume() {
    int paused = kEncoderPaused;
    if (state_.compare_exchange_strong(paused, kEncoderRunning) && reader_.joinable()) {
        Command(MessageKind::kResume);
    }
    return 0;
}

void CWorkerEncoder::ReadReports() {
    std::string message;
    while (worker::ReceiveMessage(socket_, &message) == 1) {
        if (!Apply(message)) {
            break;
        }
    }
    // The worker closed its socket: it ends now, or it is broken and is ended.
    if (!endReported_) {
        KillWorker();
    }
    Finish(WaitForWorker());
}

bool CWorkerEncoder::Apply(const std::string& message) {
    worker::MessageReader reader(message);
    switch (reader.kind()) {
    case MessageKind::kProgress: {
        worker::ProgressReport report;
        if (!worker::DecodeProgress(reader, &report)) {
            return false;
        }
        progress_ = report.progress;
        // A state from before the worker acted on the last command would undo it.
        if (report.commandsDone == commandsSent_.load()) {
            state_ = report.state;
        }
        return true;
    }
    case MessageKind::kText: {
        const std::string line = reader.Text();
        if (!reader.Complete()) {
            return false;
        }
        EmitText(line.c_str());
        return true;
    }
    case MessageKind::kFiles: {
        worker::FilesReport report;
        if (!worker::DecodeFiles(reader, &report)) {
            return false;
        }
        outputs_.insert(outputs_.end(), report.newOutputs.begin(), report.newOutputs.end());
        files_.Assign({outputs_, report.unfinished});
        return true;
    }
    case MessageKind::kEnd:
        endReported_ = worker::DecodeEnd(reader, &end_);
        return endReported_;
    default:
        return false;
    }
}

void CWorkerEncoder::KillWorker() {
    std::lock_guard lock(pidMutex_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
    }
}

int CWorkerEncoder::WaitForWorker() {
    const auto deadline = std::chrono::steady_clock::now() + kExitLimit;
    int status = 0;
    while (true) {
        {
            // Reaped under the lock, so that no kill can reach a process that took
            // the id over.
            std::lock_guard lock(pidMutex_);
            const pid_t waited = waitpid(pid_, &status, WNOHANG);
            if (waited == pid_ || (waited < 0 && errno != EINTR)) {
                pid_ = -1;
                return status;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            KillWorker();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void CWorkerEncoder::Finish(int status) {
    if (endReported_) {
        SetShortfall(end_.shortfall);
        progress_ = end_.progress;
        state_ = end_.state;
    } else if (stopping_) {
        progress_ = kProgressNotCompleted;
        state_ = kEncoderEnded;
    } else {
        const std::string reason = DescribeWorkerEnd(status);
        EmitText(("Error: " + reason + "\n").c_str());
        files_.RemoveUnfinished();
        progress_ = kProgressNotCompleted;
        state_ = kEncoderFailed;
    }
    {
        std::lock_guard lock(endMutex_);
        ended_ = true;
    }
    endChanged_.notify_all();
    NotifyEnded();
}

}  // namespace vidmill
