#pragma once

#include "catalogue/EncoderJob.h"
#include "jobs/JobFiles.h"
#include "transcoder/SourceReach.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace vidmill {

// The states of an encoder (CEncoder::State).
enum EncoderState : int {
    kEncoderIdle = 0,       // created, or between two pieces of a split job
    kEncoderRunning = 1,
    kEncoderPaused = 2,
    kEncoderCompleted = 4,
    kEncoderEnded = 5,      // ended without completing (refused or cut short)
    kEncoderStopped = 6,    // stopped by Stop
    kEncoderFailed = -1,    // a fatal error ended the job
};

// The progress a job reports once it has ended.
inline constexpr float kProgressCompleted = 100.01f;
inline constexpr float kProgressNotCompleted = -1.0f;

// One conversion job, in a worker process (WorkerEncoder.h) or on a thread of this
// process (the worker's own encoders), as the task manager sees it. The
// task manager starts it, polls GetProgress (0 to 99 while it runs, above 100 once it
// completed, below 0 once it ended without completing; rely on this value, not on the
// state, to see whether a job still runs), pauses and resumes it, and stops it before
// deleting it. Start, Stop, Pause, Resume and the destructor are called on one thread
// (the user-interface thread).
class CEncoder {
public:
    CEncoder() = default;
    virtual ~CEncoder() = default;
    CEncoder(const CEncoder&) = delete;
    CEncoder& operator=(const CEncoder&) = delete;

    // Copies the job and starts converting it: 0, or -1 when the job cannot start.
    virtual int Start(const EncoderJob& job) = 0;
    // Ends the job (when it still runs) and waits until its thread has ended; state 6.
    virtual void Stop() = 0;
    virtual int Pause() { return 0; }
    virtual int Resume() { return 0; }
    virtual float GetProgress() const { return progress_.load(); }

    int State() const { return state_.load(); }
    // Called once on the job's thread right after the job has ended on its own (its
    // progress then says how), so that its owner can fill the freed slot at once
    // instead of at its next poll. Set before Start.
    void SetEndNotice(std::function<void()> notice) { endNotice_ = std::move(notice); }
    // Where the lines of the job's log go (a worker's reports; an encoder in this
    // process logs through the process's log router instead). Set before Start; called
    // on any thread.
    void SetTextSink(std::function<void(const char* line)> sink) { textSink_ = std::move(sink); }
    // Called on the job's thread whenever the files it made change. Set before Start.
    void SetFilesNotice(std::function<void()> notice) { files_.SetChangeNotice(std::move(notice)); }
    // The files the job has made so far: its complete outputs under their final names
    // and what it has not finished (any thread).
    JobFileList Files() const { return files_.List(); }
    // What a completed job could not convert of its source (any thread; set before
    // its end is reported).
    SourceShortfall Shortfall() const {
        std::lock_guard lock(shortfallMutex_);
        return shortfall_;
    }

protected:
    // Each output is written under its partial name (PartialOutputName) and renamed to
    // its final name once complete. A job that fails or ends on its own removes what
    // it left unfinished; a stopped one leaves that to its owner, who keeps or deletes
    // unfinished output as the user chose.
    JobFiles files_;

    // For the encoders, once the end state and progress are set.
    void NotifyEnded() const {
        if (endNotice_) {
            endNotice_();
        }
    }
    void SetShortfall(const SourceShortfall& shortfall) {
        std::lock_guard lock(shortfallMutex_);
        shortfall_ = shortfall;
    }
    void EmitText(const char* line) const {
        if (textSink_) {
            textSink_(line);
        }
    }
    // Written by the job's worker (and by Stop, Pause and Resume), read by the
    // user-interface thread.
    std::atomic<float> progress_{0.0f};
    std::atomic<int> state_{kEncoderIdle};

private:
    mutable std::mutex shortfallMutex_;
    SourceShortfall shortfall_;  // guarded by shortfallMutex_
    std::function<void()> endNotice_;  // set before Start, then only called
    std::function<void(const char*)> textSink_;  // set before Start, then only called
};

}  // namespace vidmill
