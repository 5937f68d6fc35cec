#include "jobs/DpgEncoder.h"

#include "jobs/DpgFile.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/TranscodeAbort.h"

#include <filesystem>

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

CFFMpegDpgEncoder::~CFFMpegDpgEncoder() { StopWorker(); }

float CFFMpegDpgEncoder::ScaleProgress(float percent) const {
    return pass_.load() == 0 ? percent * kAudioShare : percent * kVideoShare + kVideoStart;
}

int CFFMpegDpgEncoder::PreparePass(bool audio) {
    TranscodeContext& ctx = context();
    ctx.subtitle_overlay = !audio && HasSubtitles() ? 1 : 0;
    return PreparePiece(audio ? ArgumentsFor(job().options + " -vn 1", AudioPath())
                              : ArgumentsFor(job().options + " -an", VideoPath()));
}

void CFFMpegDpgEncoder::Run() {
    int end_state = kEncoderEnded;
    {
        JobLogSources::WorkerScope worker(logSources());
        TranscodeContext& ctx = context();
        try {
            bool written = false;
            while (BeginPiece()) {
                const bool audio = pass_.load() == 0;
                if (PreparePass(audio) != 0) {
                    break;
                }
                const double elapsed = ctx.elapsed_seconds;
                if (audio && !HasStreams(ctx)) {
                    // A source without sound: the audio file stays empty.
                    ReleasePreparedPiece();
                } else if (RunPreparedPiece() < 0) {
                    break;
                }
                if (audio) {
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
            end_state = ctx.input_finished != 0 && written ? kEncoderCompleted : kEncoderEnded;
        } catch (const TranscodeAbort&) {
            ReleasePreparedPiece();
            end_state = kEncoderFailed;
        }
    }
    if (end_state == kEncoderEnded) {
        DeleteTemporaries();
    }
    EndJob(end_state);
}

bool CFFMpegDpgEncoder::WriteContainer() {
    MarkRunning();
    const std::string& options = job().options;
    const auto frames = static_cast<uint32_t>(FrameCount());
    const auto frameRate = static_cast<uint16_t>(IntegerAfter(options, "-r "));
    const auto sampleRate = static_cast<uint32_t>(IntegerAfter(options, "-ar "));
    if (!WriteDpgFile(job().outputPath, AudioPath(), VideoPath(), frames, frameRate, sampleRate)) {
        PrintDiagnostic("Could not write '%s'\n", job().outputPath.c_str());
        return false;
    }
    DeleteTemporaries();
    return true;
}

void CFFMpegDpgEncoder::DeleteTemporaries() const {
    std::error_code error;
    std::filesystem::remove(AudioPath(), error);
    std::filesystem::remove(VideoPath(), error);
}

}  // namespace vidmill
