#pragma once

#include "jobs/Encoder.h"
#include "jobs/EncoderKind.h"
#include "jobs/WorkerLauncher.h"
#include "jobs/WorkerMessages.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vidmill {

// The worker program beside the running executable.
std::string WorkerProgramPath();

// Runs one job in a worker process of its own, forked by the worker program's
// launcher, so that a crash or a leak under the job ends that job only. The worker
// runs the job with the in-process encoders and reports its progress, state, files and
// log lines through a socket of the job's own; nothing of the job passes through a
// command line. The launcher adds how the worker ended. A worker that ends without
// reporting its end fails the job with the reason and removes what it left
// unfinished. Start, Stop, Pause, Resume and the destructor are called on one thread.
class CWorkerEncoder : public CEncoder {
public:
    // How long Stop waits for the worker to end the job before it kills it.
    static constexpr std::chrono::milliseconds kStopLimit{10000};

    explicit CWorkerEncoder(std::string program = WorkerProgramPath(),
                            std::chrono::milliseconds stopLimit = kStopLimit);
    ~CWorkerEncoder() override;

    // Starts the worker and hands it the job: 0, also when no worker can be started
    // (the job then fails at once with the reason in its log).
    int Start(const EncoderJob& job) override;
    // Asks the worker to end the job, kills it when it has not within the limit, and
    // waits until it has gone; state 6.
    void Stop() override;
    int Pause() override;
    int Resume() override;

    // The worker's process id until it has ended, else -1.
    pid_t WorkerId() const { return pid_.load(); }

private:
    void Command(worker::MessageKind kind);
    void ReadReports();
    // False for a message that is not one of the worker's.
    bool Apply(const std::string& message);
    // Has the launcher kill the worker unless it has ended.
    void KillWorker();
    // Sets the job's end state and tells the owner, once.
    void Finish();
    void FailAtOnce(const std::string& reason);

    std::string program_;
    std::chrono::milliseconds stopLimit_;
    std::shared_ptr<WorkerLauncher> launcher_;
    std::atomic<pid_t> pid_{-1};
    int socket_ = -1;
    std::thread reader_;
    std::atomic<bool> stopping_{false};
    std::atomic<uint32_t> commandsSent_{0};
    // When the worker was last asked to be killed (steady clock ticks), or zero.
    std::atomic<int64_t> killedAt_{0};
    // Reader thread only.
    bool endReported_ = false;
    worker::EndReport end_;
    bool exitReported_ = false;
    int exitStatus_ = 0;
    std::vector<std::string> outputs_;
    // Set by the reader thread once the worker and the launcher are done with the job.
    std::mutex endMutex_;
    std::condition_variable endChanged_;
    bool ended_ = false;
};

// The worker encoder for every kind that has an encoder; none for an output without
// an extension.
std::unique_ptr<CEncoder> MakeWorkerEncoder(EncoderKind kind);

// Describes how a worker process ended from its wait status, e.g. "the converter
// stopped unexpectedly (signal 11, segmentation fault)".
std::string DescribeWorkerEnd(int status);

}  // namespace vidmill
