#include "ConversionSupport.h"

#include "transcoder/TranscodeAbort.h"

namespace vidmill::test {

void TestHost::SetProgress(float percent) {
    progress = percent;
    ++progress_calls;
    if (on_progress) {
        on_progress(*this, percent);
    }
}

void TestHost::DrawSubtitles(AVFrame* bgra_picture, int64_t time_ms) {
    subtitle_times.push_back(time_ms);
    for (int y = 0; y < 16 && y < bgra_picture->height; ++y) {
        uint8_t* row = bgra_picture->data[0] + static_cast<ptrdiff_t>(y) * bgra_picture->linesize[0];
        for (int x = 0; x < 16 && x < bgra_picture->width; ++x) {
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = row[4 * x + 3] = 255;
        }
    }
}

RunOutcome RunPiece(TranscodeContext& ctx, TestHost& host) {
    RunOutcome outcome;
    ::testing::internal::CaptureStderr();
    try {
        outcome.result = RunTranscode(ctx, host);
        CleanupTranscode(ctx, host, false);
    } catch (const TranscodeAbort&) {
        outcome.aborted = true;
        CleanupTranscode(ctx, host, false);  // as the encoder does: releases nothing twice
    }
    outcome.errors = ::testing::internal::GetCapturedStderr();
    return outcome;
}

}  // namespace vidmill::test
