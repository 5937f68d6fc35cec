/*
 * Runs one job as an audio pass and then a video pass, and joins the two results into one
 * container. Run drives it all on the worker thread: pass_ selects the options, work file and
 * progress range of each round, and only a video round that reaches the end of the input leads to
 * WriteContainer. A TranscodeAbort ends in the same removal of work files and the same EndJob call
 * as a normal finish.
 */
#include "jobs/DpgEncoder.h"

#include "catalogue/OutputNames.h"
#include "jobs/DpgFile.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/TranscodeAbort.h"

#include <cerrno>
#include <cstring>

namespace vidmill {
namespace {

constexpr float kAudioShare = 0.45f;
constexpr float kVideoShare = 0.545f;
constexpr float kVideoStart = 45.0f;

bool HasStreams(const TranscodeContext& ctx) {
    for (const OutputFile& output : ctx.output_files) {
        if (!output.streams.empty()) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Stopped here rather than left to the base class, since the worker uses this class's overrides
// and paths, which are gone once the base destructor runs.
CFFMpegDpgEncoder::~CFFMpegDpgEncoder() { StopWorker(); }

float CFFMpegDpgEncoder::ScaleProgress(float percent) const {
    return pass_.load() == 0 ? percent * kAudioShare : percent * kVideoShare + kVideoStart;
}

int CFFMpegDpgEncoder::PreparePass(bool audio) {
    TranscodeContext& ctx = context();
    ctx.subtitle_overlay = !audio && HasSubtitles() ? 1 : 0;
    return PreparePiece(audio ? ArgumentsFor(job().options + " -vn 1", audio_path_)
                              : ArgumentsFor(job().options + " -an", video_path_));
}

void CFFMpegDpgEncoder::Run() {
    int end_state = kEncoderEnded;
    {
        TranscodeContext& ctx = context();
        try {
            bool written = false;
            while (CreateWorkFiles() && BeginPiece()) {
                const bool audio = pass_.load() == 0;
                if (PreparePass(audio) != 0) {
                    break;
                }
                const double elapsed = ctx.elapsed_seconds;
                if (audio && !HasStreams(ctx)) {
                    // A source without sound: the audio file stays empty.
                    ReleasePreparedPiece();
                } else if (RunPreparedPiece() < 0 || Stopping()) {
                    break;
                }
                if (audio) {
                    // Set before the progress is reset: with pass_ at 1 ScaleProgress maps 0 to
                    // 45, with pass_ at 0 it would map it to 0.
                    pass_ = 1;
                    SetProgress(0.0f);
                    continue;
                }
                if (ctx.input_finished != 0) {
                    written = WriteContainer();
                    break;
                }
                if (!PieceAdvanced(elapsed)) {
                    break;
                }
            }
            end_state = written ? kEncoderCompleted : kEncoderEnded;
        } catch (const TranscodeAbort&) {
            ReleasePreparedPiece();
            end_state = kEncoderFailed;
        }
    }
    DeleteWorkFiles();
    EndJob(end_state);
}

bool CFFMpegDpgEncoder::CreateWorkFiles() {
    // A set audio path means an earlier round made both files; a failed attempt ends Run's loop,
    // so a half-made pair is never taken for a full one.
    if (!audio_path_.empty()) {
        return true;
    }
    std::error_code error;
    for (std::string* path : {&audio_path_, &video_path_}) {
        *path = CreateWorkFile(job().outputPath, path == &audio_path_ ? ".mp2" : ".yuv", &error);
        if (path->empty()) {
            MarkRunning();
            PrintDiagnostic("Cannot create a work file beside \"%s\": %s\n", job().outputPath.c_str(),
                            error.message().c_str());
            return false;
        }
        files_.AddUnfinished(*path);
    }
    return true;
}

bool CFFMpegDpgEncoder::WriteContainer() {
    MarkRunning();
    const std::string& options = job().options;
    const auto frames = static_cast<uint32_t>(FrameCount());
    const auto frameRate = static_cast<uint16_t>(IntegerAfter(options, "-r "));
    const auto sampleRate = static_cast<uint32_t>(IntegerAfter(options, "-ar "));
    const std::string partial = PartialOutputName(job().outputPath);
    // Cleared because WriteDpgFile refuses oversized streams without setting errno, and an old
    // value would then be reported as the cause.
    errno = 0;
    if (!WriteDpgFile(partial, audio_path_, video_path_, frames, frameRate, sampleRate)) {
        PrintDiagnostic("Could not write '%s': %s\n", job().outputPath.c_str(),
                        errno != 0 ? std::strerror(errno) : "the streams are too large for a DPG file");
        return false;
    }
    DeleteWorkFiles();
    return SaveOutput(partial, job().outputPath);
}

// Run calls this at the end of every job, so after a successful WriteContainer the same paths are
// removed a second time.
void CFFMpegDpgEncoder::DeleteWorkFiles() {
    files_.Remove(audio_path_);
    files_.Remove(video_path_);
}

}  // namespace vidmill
