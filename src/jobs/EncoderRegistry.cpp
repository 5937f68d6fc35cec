/*
 * Keeps conversion jobs in a map from id to encoder; a job that has ended stays there, its results
 * readable, until it is removed. Creation enters the encoder first and then starts it, taking it
 * out again when the start fails. Removal goes the other way: stop, read the results, then erase.
 * The mutex covers just the map accesses, because stopping or deleting an encoder can wait for its
 * thread.
 */
#include "jobs/EncoderRegistry.h"

#include "av/AvLibrary.h"
#include "core/TaskTextHook.h"
#include "jobs/DpgEncoder.h"
#include "jobs/FFMpegEncoder.h"
#include "jobs/HelixEncoder.h"
#include "jobs/WorkerEncoder.h"

#include <utility>

namespace vidmill {

std::unique_ptr<CEncoder> MakeEncoder(EncoderKind kind) {
    switch (kind) {
    case EncoderKind::kFFmpeg:
        return std::make_unique<CFFMpegEncoder>();
    case EncoderKind::kDpg:
        return std::make_unique<CFFMpegDpgEncoder>();
    case EncoderKind::kRealMedia:
        return std::make_unique<CHelixEncoder>();
    case EncoderKind::kNone:
        break;
    }
    return nullptr;
}

EncoderRegistry::EncoderRegistry(EncoderFactory factory) : factory_(std::move(factory)) {
    // The libraries and their log callback, for the jobs in this process.
    av::InitAvLibraries();
}

EncoderRegistry::~EncoderRegistry() { RemoveAllEncoders(); }

int EncoderRegistry::CreateEncoder(const EncoderJob& job) {
    std::unique_ptr<CEncoder> encoder = factory_(ChooseEncoder(job.outputPath));
    if (!encoder) {
        return -1;
    }
    encoder->SetEndNotice(endNotice_);
    // Provisional until the start succeeds: when job 1025 fails to start, lastId_ stays 1024 and
    // the next job tries 1025 again.
    const int id = lastId_ + 1;
    encoder->SetTextSink([id](const char* line) { TaskTextHook(id, line); });
    CEncoder* started = encoder.get();
    {
        std::lock_guard lock(mutex_);
        encoders_.emplace(id, std::move(encoder));
    }
    if (started->Start(job) != 0) {
        std::unique_ptr<CEncoder> failed;  // deleted once the lock is released
        {
            std::lock_guard lock(mutex_);
            failed = std::move(encoders_.at(id));
            encoders_.erase(id);
        }
        return -1;
    }
    lastId_ = id;
    return id;
}

void EncoderRegistry::SetJobEndNotice(std::function<void()> notice) { endNotice_ = std::move(notice); }

CEncoder* EncoderRegistry::FindEncoder(int jobId) const {
    std::lock_guard lock(mutex_);
    const auto found = encoders_.find(jobId);
    return found == encoders_.end() ? nullptr : found->second.get();
}

int EncoderRegistry::RemoveEncoder(int jobId, RemovedJob* report) {
    CEncoder* encoder = FindEncoder(jobId);
    if (encoder == nullptr) {
        return -1;
    }
    // Read before Stop, which can change it: a job at 42 reads -1 afterwards if cut short, or
    // 100.01 if it completed meanwhile, and counts as having been running either way.
    const float before = encoder->GetProgress();
    // Stopped while still entered, so that its last lines reach its log.
    encoder->Stop();
    if (report != nullptr) {
        report->wasRunning = before >= 0.0f && before <= 100.0f;
        report->progress = encoder->GetProgress();
        report->files = encoder->Files();
        report->shortfall = encoder->Shortfall();
    }
    std::unique_ptr<CEncoder> removed;  // deleted once the lock is released
    {
        std::lock_guard lock(mutex_);
        removed = std::move(encoders_.at(jobId));
        encoders_.erase(jobId);
    }
    return 0;
}

void EncoderRegistry::RemoveAllEncoders() {
    // The ids are copied first because RemoveEncoder locks the same non-recursive mutex and erases
    // from the map being walked.
    std::vector<int> ids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : encoders_) {
            ids.push_back(entry.first);
        }
    }
    for (const int id : ids) {
        RemoveEncoder(id);
    }
}

EncoderRegistry& Encoders() {
    // Built on first use and destroyed at normal process exit, which stops the jobs still entered.
    static EncoderRegistry registry;
    return registry;
}

}  // namespace vidmill
