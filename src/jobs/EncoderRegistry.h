#pragma once

#include "catalogue/EncoderJob.h"
#include "jobs/Encoder.h"
#include "jobs/EncoderKind.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vidmill {

// Makes the encoder of a kind; null when this build has none for it.
using EncoderFactory = std::function<std::unique_ptr<CEncoder>(EncoderKind kind)>;

// The FFmpeg, DPG and RealMedia encoders in this process (the worker program's, and
// the tests' of the encoders themselves); none for an output without an extension.
std::unique_ptr<CEncoder> MakeEncoder(EncoderKind kind);
// Each job in a worker process of its own (jobs/WorkerEncoder.h).
std::unique_ptr<CEncoder> MakeWorkerEncoder(EncoderKind kind);

// What a job was when it was stopped and removed.
struct RemovedJob {
    bool wasRunning = false;   // it had not ended when it was asked to stop
    float progress = 0.0f;     // its progress once it had stopped: above 100 when complete
    JobFileList files;         // what it made
    SourceShortfall shortfall;  // what of its source it could not convert
};

// The running jobs by id. Used from one thread (the user-interface thread, or a
// command-line front end's main thread): CreateEncoder starts a job, the task manager
// polls FindEncoder(id)->GetProgress(), and RemoveEncoder stops and deletes a job.
// The lines a job's encoder delivers reach the task text hook (core/TaskTextHook.h)
// under the job's id.
class EncoderRegistry {
public:
    static constexpr int kFirstJobId = 1025;

    explicit EncoderRegistry(EncoderFactory factory = MakeWorkerEncoder);
    // Stops and deletes every job.
    ~EncoderRegistry();
    EncoderRegistry(const EncoderRegistry&) = delete;
    EncoderRegistry& operator=(const EncoderRegistry&) = delete;

    // Chooses the encoder by the output's extension (EncoderKind.h) and starts the
    // job: its id (1025, 1026 ...), or -1 when it could not start; a job that did not
    // start takes no id.
    int CreateEncoder(const EncoderJob& job);
    // Hands every job started from now on the notice to call on its thread when it
    // ends on its own (CEncoder::SetEndNotice); an empty one ends the notices. The
    // notice must stay callable while any job runs.
    void SetJobEndNotice(std::function<void()> notice);
    // The job's encoder, or null.
    CEncoder* FindEncoder(int jobId) const;
    // Stops and deletes the job: 0, or -1 when no job has that id. *report, when
    // given, tells what the job was and made.
    int RemoveEncoder(int jobId, RemovedJob* report = nullptr);
    // RemoveEncoder for every job, in id order.
    void RemoveAllEncoders();

private:
    EncoderFactory factory_;
    // Guards encoders_. Never held while an encoder starts or stops.
    mutable std::mutex mutex_;
    std::map<int, std::unique_ptr<CEncoder>> encoders_;
    int lastId_ = kFirstJobId - 1;  // owning thread only
    std::function<void()> endNotice_;  // owning thread only
};

// The process-wide registry of the front ends.
EncoderRegistry& Encoders();

}  // namespace vidmill
