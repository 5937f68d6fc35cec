#pragma once

#include "app/FileInUse.h"
#include "app/Thread.h"
#include "jobs/Encoder.h"
#include "jobs/SourceAlias.h"
#include "media/subtitles/SubtitleRenderer.h"
#include "transcoder/OptionStaging.h"
#include "transcoder/TranscodeContext.h"
#include "transcoder/TranscodeHost.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vidmill {

// Runs one job with the built-in transcoder on a worker thread of its own. An option
// text with a time ("-t ") or size ("-fs ") limit makes a split job: one transcoder run
// per piece, each starting where the last one ended, into "<name> - 01.<ext>",
// "<name> - 02.<ext>" ... until the source is used up. Every output is written under
// its partial name and renamed into place once complete. SRT subtitles, when the job asks
// for them, are burnt into the picture.
class CFFMpegEncoder : public CEncoder, public CThread, public ITranscodeHost {
public:
    CFFMpegEncoder() = default;
    // Stops a worker that still runs before anything it uses goes away.
    ~CFFMpegEncoder() override;

    // Copies the job, loads its subtitles (a file that cannot be loaded leaves the job
    // without subtitles) and starts the worker. -1 only when no thread can be made.
    int Start(const EncoderJob& job) override;
    // Asks the running piece to end at its next loop pass and waits for the worker.
    void Stop() override;
    // Pausing holds the running (or the next) piece until Resume; both only act on a
    // job that has not ended.
    int Pause() override;
    int Resume() override;

    // The transcoder's view of the job (worker thread).
    void SetProgress(float percent) override;
    bool IsPaused() const override { return state_.load() == kEncoderPaused; }
    void SetState(int state) override;
    std::mutex& JobLock() override { return job_lock_; }
    void SetFrameCount(int64_t frames) override { frame_count_ = frames; }
    void DrawSubtitles(AVFrame* bgra_picture, int64_t time_ms) override;

    bool HasSubtitles() const { return subtitles_ != nullptr; }

protected:
    void Run() override;
    // Non-transcoder exceptions from Run end the job as failed.
    void OnException() override;

    // A transcoder progress value (0 to 99 over the run) as this job reports it.
    virtual float ScaleProgress(float percent) const { return percent; }

    // Steps of a run, for this encoder's Run and the DPG encoder's (worker thread).
    // Counts the next piece and makes a job idle between pieces running again. False
    // when a stop was asked for.
    bool BeginPiece();
    // Creates a piece's partial file, which must not exist yet, and records it: false
    // (with a message) when it cannot.
    bool ClaimPartial(const std::string& partial);
    // Once the source is used up: logs what of it could not be converted. False when
    // nothing was (the job then fails and keeps no output).
    bool JudgeReach();
    // Renames a complete partial file to its output name, never over an existing file:
    // false (with a message naming the file) when it cannot.
    bool SaveOutput(const std::string& partial, const std::string& output);
    // Makes a job idle after a piece running again (a paused job stays paused), so that
    // what it does and logs next counts as the job's.
    void MarkRunning();
    // The argument string that converts the source with the options into output; empty
    // (with a message) when a file name cannot be put into one.
    std::string ArgumentsFor(const std::string& options, const std::string& output) const;
    // Parses the argument string under the transcoder lock and seeks the input to where
    // the last piece ended. 0, or -1 when the request was refused (or is empty).
    int PreparePiece(const std::string& arguments);
    // Converts the prepared piece and releases it: RunTranscode's result.
    int RunPreparedPiece();
    // Releases a prepared piece without converting it, or what a fatal error left of
    // one (a second release frees nothing twice).
    void ReleasePreparedPiece();
    // After a piece cut by its limit: false (with a message) when it did not get any
    // further into the source, which would repeat it for ever.
    bool PieceAdvanced(double elapsed_before);
    // Sets the end state (completed, ended or failed) with its progress value, after
    // removing what a job that was not stopped left unfinished.
    void EndJob(int state);
    // Ends a worker that still runs (for the destructors of this class and below).
    void StopWorker();

    const EncoderJob& job() const { return job_; }
    TranscodeContext& context() { return ctx_; }
    bool Stopping() const { return stopping_.load(); }
    int64_t FrameCount() const { return frame_count_.load(); }

private:
    EncoderJob job_;  // copied by Start before the worker exists, then read-only
    std::unique_ptr<SourceAlias> source_;  // made by Start, then read by the worker
    TranscodeContext ctx_;  // worker thread, except its stop flag
    std::unique_ptr<SubtitleRenderer> subtitles_;  // made by Start, then used by the worker
    std::mutex job_lock_;  // held by CleanupTranscode while the job's files are released
    OptionStaging staging_;  // each piece's parse (worker thread)
    // The piece being written, held in use while it is (worker thread): a later run
    // that finds it after this process was killed may take its name again.
    FileInUse pieceInUse_;
    // Set by Stop and the destructor; read by the worker. The transcoder's own stop
    // flag is cleared when a piece is parsed, so this one outlives the parse.
    std::atomic<bool> stopping_{false};
    std::atomic<int64_t> frame_count_{0};  // written by the worker
};

}  // namespace vidmill
