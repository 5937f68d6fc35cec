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

// Runs one job in a worker process, one of the worker program's launcher, so that a
// crash under the job ends that job only and what it leaks goes with the process. The
// worker runs the job with the in-process encoders and reports its progress, state,
// files and log lines through a socket of the job's own; nothing of the job passes
// through a command line. A worker whose job completed may take a later job; the
// launcher adds how a worker ended when it ended with the job. A worker that ends
// without reporting its end fails the job with the reason and removes what it left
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

    // The worker's process id until the job is over for it, else -1.
    pid_t WorkerId() const { return pid_.load(); }
    // The process id of the worker the job ran in, also once it is over; -1 when none
    // started.
    pid_t RanIn() const { return ranIn_; }

private:
    void Command(worker::MessageKind kind);
    void ReadReports();
    // False for a message that is not one of the worker's.
    bool Apply(const std::string& message);
    // Has the launcher kill the worker unless it has ended with the job.
    void KillWorker();
    // Sets the job's end state and tells the owner, once.
    void Finish();
    void FailAtOnce(const std::string& reason);

    std::string program_;
    std::chrono::milliseconds stopLimit_;
    std::shared_ptr<WorkerLauncher> launcher_;
    std::atomic<pid_t> pid_{-1};
    pid_t ranIn_ = -1;
    uint32_t jobNumber_ = 0;  // the launcher's, set before the reader starts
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

// Starts the worker program's launcher now, while the caller prepares its jobs, so
// that the first job does not wait for it to load the libraries.
void StartWorkersAhead();

// The worker encoder for every kind that has an encoder; none for an output without
// an extension.
std::unique_ptr<CEncoder> MakeWorkerEncoder(EncoderKind kind);

// Describes how a worker process ended from its wait status, e.g. "the converter
// stopped unexpectedly (signal 11, segmentation fault)".
std::string DescribeWorkerEnd(int status);

}  // namespace vidmill
