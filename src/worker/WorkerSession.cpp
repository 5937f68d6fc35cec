#include "worker/WorkerSession.h"

#include "app/FileInUse.h"
#include "app/ProcessFlags.h"
#include "app/ProgramFolder.h"
#include "av/AvLibrary.h"
#include "av/AvLog.h"
#include "catalogue/OutputNames.h"
#include "jobs/EncoderRegistry.h"
#include "jobs/WorkerMessages.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace vidmill::worker {
namespace {

// Exit codes of a worker that reported no end.
constexpr int kNoJob = 4;       // the parent sent no job, or not one we can read
constexpr int kParentGone = 5;  // the parent closed its end while the job ran

// The library log router is a plain function: it finds the socket here.
std::atomic<int> g_socket{-1};

// Every line logged in this process is the job's.
void SendJobLine(const void* /*source*/, int /*level*/, const char* line) {
    SendMessage(g_socket.load(), EncodeText(line));
}

// Sends the files a job has made whenever they change: outputs once each, as they
// complete, and the unfinished ones in full.
class FilesReporter {
public:
    explicit FilesReporter(int socket) : socket_(socket) {}

    void Report(const CEncoder& encoder) {
        const JobFileList files = encoder.Files();
        std::lock_guard lock(mutex_);
        if (files.outputs.size() == sentOutputs_ && files.unfinished == unfinished_) {
            return;
        }
        FilesReport report;
        report.newOutputs.assign(files.outputs.begin() + static_cast<std::ptrdiff_t>(sentOutputs_),
                                 files.outputs.end());
        report.unfinished = files.unfinished;
        SendMessage(socket_, EncodeFiles(report));
        sentOutputs_ = files.outputs.size();
        unfinished_ = files.unfinished;
    }

private:
    int socket_;
    std::mutex mutex_;  // the job's thread and the session's both report
    size_t sentOutputs_ = 0;
    std::vector<std::string> unfinished_;
};

// The descriptor the job's end is signalled on, closed with its owner.
struct EndEvent {
    EndEvent() : fd(eventfd(0, EFD_CLOEXEC)) {}
    ~EndEvent() {
        if (fd >= 0) {
            close(fd);
        }
    }
    EndEvent(const EndEvent&) = delete;
    EndEvent& operator=(const EndEvent&) = delete;

    int fd;
};

class Session {
public:
    Session(int socket, bool mayTakeAnotherJob) : socket_(socket), mayTakeAnotherJob_(mayTakeAnotherJob), files_(socket) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    SessionEnd Run() {
        WorkerJob job;
        std::string message;
        if (ReceiveMessage(socket_, &message) != 1) {
            return {kNoJob};
        }
        MessageReader reader(message);
        if (!DecodeJob(reader, &job)) {
            return {kNoJob};
        }
        // The process-wide settings are this job's, whatever an earlier job in this
        // process set.
        if (!job.programFolder.empty()) {
            SetProgramFolder(job.programFolder);
        }
        g_background = job.background;
        av::InitAvLibraries();
        av::SetLogLevel(job.logLevel);
        av::SetRouteLevel(std::nullopt);
        encoder_ = MakeEncoder(ChooseEncoder(job.job.outputPath));
        if (!encoder_ || wake_.fd < 0) {
            SendMessage(socket_, EncodeEnd({kEncoderFailed, kProgressNotCompleted, {}}));
            return {};
        }
        encoder_->SetEndNotice([this] {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = write(wake_.fd, &one, sizeof one);
        });
        encoder_->SetFilesNotice([this] { files_.Report(*encoder_); });
        g_socket = socket_;
        av::SetLogRouter(SendJobLine);
        outputInUse_ = FileInUse(PartialOutputName(job.job.outputPath));
        if (encoder_->Start(job.job) != 0) {
            return ReportEnd();
        }
        return Follow();
    }

private:
    // Reports the job and acts on commands until it ends.
    SessionEnd Follow() {
        while (true) {
            pollfd watched[] = {{socket_, POLLIN, 0}, {wake_.fd, POLLIN, 0}};
            poll(watched, 2, kReportIntervalMs);
            if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                std::string message;
                if (ReceiveMessage(socket_, &message) != 1) {
                    encoder_->Stop();
                    return {kParentGone};
                }
                Act(MessageReader(message).kind());
            }
            if ((watched[1].revents & POLLIN) != 0) {
                return ReportEnd();
            }
            ReportProgress();
        }
    }

    void Act(MessageKind kind) {
        switch (kind) {
        case MessageKind::kStop:
            encoder_->Stop();
            break;
        case MessageKind::kPause:
            encoder_->Pause();
            break;
        case MessageKind::kResume:
            encoder_->Resume();
            break;
        default:
            break;
        }
        ++commandsDone_;
        ReportProgress();
    }

    void ReportProgress() {
        const ProgressReport report{encoder_->GetProgress(), encoder_->State(), commandsDone_};
        if (report.progress != last_.progress || report.state != last_.state ||
            report.commandsDone != last_.commandsDone) {
            SendMessage(socket_, EncodeProgress(report));
            last_ = report;
        }
    }

    SessionEnd ReportEnd() {
        av::SetLogRouter(nullptr);
        files_.Report(*encoder_);
        const int state = encoder_->State();
        const bool takesAnotherJob = mayTakeAnotherJob_ && state == kEncoderCompleted;
        SendMessage(socket_, EncodeEnd({state, encoder_->GetProgress(), encoder_->Shortfall(), takesAnotherJob}));
        return {0, takesAnotherJob};
    }

    // Progress reaches the task manager this fresh at the latest, so that a pause it
    // asks for lands where it saw the job.
    static constexpr int kReportIntervalMs = 20;

    int socket_;
    bool mayTakeAnotherJob_;
    // Declared before the encoder, which ends its job's thread before this closes.
    EndEvent wake_;
    FilesReporter files_;
    // The output's reservation, held in use while the job runs: a later run that finds
    // it after this process was killed may take its name again.
    FileInUse outputInUse_;
    std::unique_ptr<CEncoder> encoder_;
    uint32_t commandsDone_ = 0;
    ProgressReport last_{-2.0f, -2, 0};
};

}  // namespace

// The session, and with it the job's encoder and its threads, is gone on return.
SessionEnd RunWorkerSession(int socket, bool mayTakeAnotherJob) { return Session(socket, mayTakeAnotherJob).Run(); }

}  // namespace vidmill::worker
