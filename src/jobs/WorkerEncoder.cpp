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
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vidmill {
namespace {

using worker::MessageKind;

// How long a worker that reported its end may take to exit, and a launcher to report a
// killed worker's end before it is ended itself.
constexpr std::chrono::milliseconds kExitLimit{5000};
// How often the reader looks at the clock while no report comes.
constexpr int kReaderTickMs = 250;

int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

bool Passed(int64_t since, std::chrono::milliseconds limit) {
    return since != 0 && Now() - since >= std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit).count();
}

std::string LowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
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

void StartWorkersAhead() { WorkerLauncher::StartAhead(WorkerProgramPath()); }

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
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        FailAtOnce(std::string("cannot start the converter: ") + std::strerror(errno));
        return 0;
    }
    std::string reason;
    const std::optional<worker::Launched> launched = WorkerLauncher::Launch(program_, sockets[1], &launcher_, &reason);
    close(sockets[1]);
    if (!launched) {
        close(sockets[0]);
        FailAtOnce(reason);
        return 0;
    }
    pid_ = static_cast<pid_t>(launched->pid);
    ranIn_ = pid_;
    jobNumber_ = launched->job;
    socket_ = sockets[0];
    // A worker that is gone already shows as the end of its reports.
    worker::SendMessage(socket_, worker::EncodeJob({job, ProgramFolder(), g_background.load(), av::GetLogLevel()}));
    reader_ = std::thread([this] { ReadReports(); });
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
    bool broken = false;    // a message that is not the worker's: it is ended
    int64_t endAt = 0;      // when the worker reported its end
    bool finished = false;  // the owner has been told
    std::string message;
    while (true) {
        pollfd watched{socket_, POLLIN, 0};
        if (poll(&watched, 1, kReaderTickMs) == 0) {
            // A worker that hangs after its end is killed (one that goes on to another
            // job is past this one within the limit); a launcher that does not report
            // a killed worker's end is ended, which ends its workers too.
            if (Passed(killedAt_.load(), kExitLimit)) {
                launcher_->End();
            } else if (killedAt_.load() == 0 && Passed(endAt, kExitLimit)) {
                KillWorker();
            }
            continue;
        }
        // The socket closes once both the worker and the launcher are done with it.
        if (worker::ReceiveMessage(socket_, &message) != 1) {
            break;
        }
        if (!Apply(message) && !broken) {
            broken = true;
            KillWorker();
        }
        if (endReported_ && endAt == 0) {
            endAt = Now();
            // The job is over once its end is reported: the next may start while the
            // worker's process goes. A worker that takes another job is to be free
            // first, which it is once the socket closes.
            if (!end_.takesAnotherJob) {
                finished = true;
                Finish();
            }
        }
    }
    pid_ = -1;
    if (!finished) {
        Finish();
    }
    {
        std::lock_guard lock(endMutex_);
        ended_ = true;
    }
    endChanged_.notify_all();
}

bool CWorkerEncoder::Apply(const std::string& message) {
    worker::MessageReader reader(message);
    if (reader.kind() == MessageKind::kExited) {
        uint32_t status = 0;
        exitReported_ = worker::DecodeNumber(reader, &status);
        exitStatus_ = static_cast<int>(status);
        pid_ = -1;
        return exitReported_;
    }
    if (exitReported_) {
        return false;  // nothing follows the launcher's report
    }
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
    if (pid_.load() > 0) {
        killedAt_ = Now();
        launcher_->Kill(jobNumber_);
    }
}

void CWorkerEncoder::Finish() {
    if (endReported_) {
        SetShortfall(end_.shortfall);
        progress_ = end_.progress;
        state_ = end_.state;
    } else if (stopping_) {
        progress_ = kProgressNotCompleted;
        state_ = kEncoderEnded;
    } else {
        // Without the launcher's report the launcher itself has gone.
        const std::string reason = exitReported_ ? DescribeWorkerEnd(exitStatus_) : "the converter stopped unexpectedly";
        EmitText(("Error: " + reason + "\n").c_str());
        files_.RemoveUnfinished();
        progress_ = kProgressNotCompleted;
        state_ = kEncoderFailed;
    }
    NotifyEnded();
}

}  // namespace vidmill
