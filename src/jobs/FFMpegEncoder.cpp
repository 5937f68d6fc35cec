#include "jobs/FFMpegEncoder.h"

#include "app/FileUtils.h"
#include "av/AvLog.h"
#include "jobs/JobArguments.h"
#include "jobs/JobSubtitles.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/PrepareTranscode.h"
#include "transcoder/RunTranscode.h"
#include "transcoder/TranscodeAbort.h"

#include <algorithm>
#include <limits>

namespace vidmill {

// The join has to happen here, while the members the worker uses still exist; the CThread base is
// destroyed after them.
CFFMpegEncoder::~CFFMpegEncoder() { StopWorker(); }

int CFFMpegEncoder::Start(const EncoderJob& job) {
    state_ = kEncoderRunning;
    job_ = job;
    // The reservation made when the job was composed: a single output is written into
    // it, a split job's pieces beside it.
    files_.AddUnfinished(PartialOutputName(job_.outputPath));
    source_ = std::make_unique<SourceAlias>(job_.sourcePath);
    subtitles_ = LoadJobSubtitles(job_);
    ctx_.subtitle_overlay = subtitles_ ? 1 : 0;
    return CThread::Start() ? 0 : -1;
}

void CFFMpegEncoder::Stop() {
    StopWorker();
    // Set after the join, so that it replaces the end state the worker stored in EndJob.
    state_ = kEncoderStopped;
}

void CFFMpegEncoder::StopWorker() {
    // This flag must be set before ctx_.stop. If a parse then clears ctx_.stop, PreparePiece finds
    // stopping_ already true and sets the stop again; in the other order the piece could run to
    // its end.
    stopping_ = true;
    ctx_.stop = 1;
    Wait(-1);
}

int CFFMpegEncoder::Pause() {
    int state = state_.load();
    // A failed exchange reloads state, so the loop tries again after a change between running and
    // idle, and leaves once the job is paused or has ended.
    while ((state == kEncoderRunning || state == kEncoderIdle) &&
           !state_.compare_exchange_weak(state, kEncoderPaused)) {
    }
    return 0;
}

int CFFMpegEncoder::Resume() {
    int paused = kEncoderPaused;
    // A job that was idle when it was paused also comes back as running.
    state_.compare_exchange_strong(paused, kEncoderRunning);
    return 0;
}

void CFFMpegEncoder::SetProgress(float percent) { progress_ = ScaleProgress(percent); }

void CFFMpegEncoder::SetState(int state) {
    // The transcoder makes a running job idle between pieces; a paused job stays
    // paused, so that its next piece waits for Resume.
    int running = kEncoderRunning;
    state_.compare_exchange_strong(running, state);
}

void CFFMpegEncoder::DrawSubtitles(AVFrame* bgra_picture, int64_t time_ms) {
    subtitles_->Render(bgra_picture->data[0], bgra_picture->width, bgra_picture->height, bgra_picture->linesize[0],
                       time_ms);
}

void CFFMpegEncoder::Run() {
    const bool split = IsSplitJob(job_.options);
    // A continued job counts on from the pieces an earlier run completed.
    ctx_.piece_number = split ? std::max(job_.firstPiece, 1) - 1 : 0;
    int end_state = kEncoderEnded;
    try {
        bool complete = false;
        bool nothing = false;
        while (!complete && BeginPiece()) {
            const std::string output =
                split ? PieceOutputName(job_.outputPath, ctx_.piece_number) : job_.outputPath;
            if (output.empty()) {
                PrintDiagnostic("%s: a split output needs a file name extension\n", job_.outputPath.c_str());
                break;
            }
            const std::string partial = PartialOutputName(output);
            if ((split && !ClaimPartial(partial)) || PreparePiece(ArgumentsFor(job_.options, partial)) != 0) {
                break;
            }
            const double elapsed = ctx_.elapsed_seconds;
            if (RunPreparedPiece() < 0 || stopping_) {
                break;
            }
            complete = ctx_.input_finished != 0;
            if (complete && !JudgeReach()) {
                complete = false;
                nothing = true;
                break;
            }
            if ((!complete && !PieceAdvanced(elapsed)) || !SaveOutput(partial, output)) {
                complete = false;
                break;
            }
        }
        end_state = complete ? kEncoderCompleted : nothing ? kEncoderFailed : kEncoderEnded;
    } catch (const TranscodeAbort&) {
        ReleasePreparedPiece();
        end_state = kEncoderFailed;
    }
    EndJob(end_state);
}

void CFFMpegEncoder::OnException() {
    ReleasePreparedPiece();
    EndJob(kEncoderFailed);
}

bool CFFMpegEncoder::JudgeReach() {
    const SourceShortfall shortfall = JudgeSourceReach(ctx_.reach);
    if (shortfall.kind == ShortfallKind::kNone) {
        return true;
    }
    MarkRunning();  // the message belongs to the job's log
    const bool converted = shortfall.kind != ShortfallKind::kNothing;
    PrintDiagnostic("%s%s\n", converted ? "Warning: " : "", ShortfallText(shortfall).c_str());
    if (converted) {
        SetShortfall(shortfall);
    }
    return converted;
}

bool CFFMpegEncoder::ClaimPartial(const std::string& partial) {
    // Recorded before it exists, so that a job ended at any moment (its worker killed)
    // leaves no file its owner does not know of.
    files_.AddUnfinished(partial);
    std::error_code error;
    if (!CreateFileExclusively(partial, &error)) {
        files_.Forget(partial);
        MarkRunning();
        PrintDiagnostic("Cannot create \"%s\": %s\n", partial.c_str(), error.message().c_str());
        return false;
    }
    pieceInUse_ = FileInUse(partial);
    return true;
}

bool CFFMpegEncoder::SaveOutput(const std::string& partial, const std::string& output) {
    std::string failure;
    if (files_.Complete(partial, output, &failure)) {
        return true;
    }
    MarkRunning();
    PrintDiagnostic("%s\n", failure.c_str());
    return false;
}

bool CFFMpegEncoder::BeginPiece() {
    if (stopping_) {
        return false;
    }
    ++ctx_.piece_number;
    ctx_.input_finished = 0;
    MarkRunning();
    return true;
}

void CFFMpegEncoder::MarkRunning() {
    int idle = kEncoderIdle;
    state_.compare_exchange_strong(idle, kEncoderRunning);
}

std::string CFFMpegEncoder::ArgumentsFor(const std::string& options, const std::string& output) const {
    std::string arguments = BuildArgumentString(source_->path(), options, output, job_.codecThreads);
    if (arguments.empty()) {
        // The source is tested first, and the message shows the job's own source path instead of
        // the alias the worker reads.
        const bool in_source = source_->path().find('"') != std::string::npos;
        PrintDiagnostic("%s: a file name holding a double quote cannot be converted\n",
                        (in_source ? job_.sourcePath : output).c_str());
    }
    return arguments;
}

int CFFMpegEncoder::PreparePiece(const std::string& arguments) {
    if (arguments.empty()) {
        return -1;
    }
    if (PrepareTranscode(staging_, arguments, ctx_) != 0) {
        return -1;
    }
    if (stopping_) {
        ctx_.stop = 1;  // the parse cleared a stop that came meanwhile
    }
    // The job runs alone in its worker process: its own log level (-loglevel) decides
    // what reaches its log.
    av::SetRouteLevel(ctx_.log_level);
    // A continued job's first piece starts where the kept pieces ended: after whole
    // time limits, or for pieces cut by size where they were found to end.
    if (job_.firstPiece > 1 && ctx_.piece_number == job_.firstPiece && IsSplitJob(job_.options)) {
        ctx_.elapsed_seconds =
            ctx_.recording_time != std::numeric_limits<int64_t>::max()
                ? static_cast<double>(job_.firstPiece - 1) * static_cast<double>(ctx_.recording_time) / 1000000.0
                : static_cast<double>(job_.resumeMicroseconds) / 1000000.0;
    }
    // Each piece starts where the output of the pieces before it ended.
    ctx_.start_time += static_cast<int64_t>(ctx_.elapsed_seconds * 1000000.0);
    if (ctx_.start_time > 0) {
        av_seek_frame(ctx_.input_files.front().container.get(), -1, ctx_.start_time, AVSEEK_FLAG_BACKWARD);
    }
    return 0;
}

int CFFMpegEncoder::RunPreparedPiece() {
    const int result = RunTranscode(ctx_, *this);
    ReleasePreparedPiece();
    return result;
}

void CFFMpegEncoder::ReleasePreparedPiece() {
    CleanupTranscode(ctx_, *this, false);
}

bool CFFMpegEncoder::PieceAdvanced(double elapsed_before) {
    // A stopped piece may well have got nowhere, which is not worth a message.
    if (stopping_) {
        return false;
    }
    if (ctx_.elapsed_seconds > elapsed_before) {
        return true;
    }
    MarkRunning();  // the message belongs to the job's log
    PrintDiagnostic("Piece %d reached its limit before any of the source was converted\n", ctx_.piece_number);
    return false;
}

void CFFMpegEncoder::EndJob(int state) {
    // After a stop the unfinished files stay recorded, so that RemoveEncoder can still report
    // them.
    if (state != kEncoderCompleted && !stopping_) {
        files_.RemoveUnfinished();
    }
    if (IsSplitJob(job_.options)) {
        files_.Remove(PartialOutputName(job_.outputPath));  // the empty reservation
    }
    // Progress is stored before the state, and the notice goes out last, so whoever it wakes finds
    // both final values.
    progress_ = state == kEncoderCompleted ? kProgressCompleted : kProgressNotCompleted;
    state_ = state;
    NotifyEnded();
}

}  // namespace vidmill
