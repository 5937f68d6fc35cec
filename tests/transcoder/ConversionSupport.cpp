/*
 * Runs a prepared conversion against a recording host and returns its result, its standard error
 * and whether it was aborted; the fixture's Convert wraps that between parsing the options and
 * probing the output. Library log lines can be gathered in one buffer shared by the process, so
 * captures must not overlap: a second one clears the first one's text.
 */
#include "ConversionSupport.h"

#include "av/AvLog.h"
#include "transcoder/TranscodeAbort.h"

#include <algorithm>
#include <cstdarg>

namespace vidmill::test {

void TestHost::SetProgress(float percent) {
    progress = percent;
    ++progress_calls;
    // Called after the value and the count are stored, so the callback sees this report already
    // included.
    if (on_progress) {
        on_progress(*this, percent);
    }
}

void TestHost::DrawSubtitles(AVFrame* bgra_picture, int64_t time_ms) {
    subtitle_times.push_back(time_ms);
    for (int y = 0; y < 16 && y < bgra_picture->height; ++y) {
        // Rows are linesize bytes apart, which may be more than width * 4.
        uint8_t* row = bgra_picture->data[0] + static_cast<ptrdiff_t>(y) * bgra_picture->linesize[0];
        for (int x = 0; x < 16 && x < bgra_picture->width; ++x) {
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = row[4 * x + 3] = 255;
        }
    }
}

RunOutcome RunPiece(TranscodeContext& ctx, TestHost& host) {
    RunOutcome outcome;
    ::testing::internal::CaptureStderr();
    // An abort leaves result at 0, so callers must check aborted as well.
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

namespace {

std::mutex g_log_lock;
std::string g_log_text;

void CollectLogLine(void* avcl, int level, const char* format, va_list args) {
    // Graver levels have lower numbers: errors (16) pass, information (32) is dropped.
    if (level > AV_LOG_WARNING) {
        return;
    }
    char line[1024];
    int prefix = 1;
    const int length = av_log_format_line2(avcl, level, format, args, line, sizeof(line), &prefix);
    // The length returned is what the full line needs, or negative on failure: 1500 becomes 1023,
    // -1 becomes 0.
    const std::string text(line, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof(line)) - 1)));
    std::lock_guard<std::mutex> lock(g_log_lock);
    g_log_text += text;
}

}  // namespace

LibraryLogCapture::LibraryLogCapture() {
    {
        std::lock_guard<std::mutex> lock(g_log_lock);
        g_log_text.clear();
    }
    av_log_set_callback(&CollectLogLine);
}

// The program's own callback again, as the libraries' start-up installed it.
LibraryLogCapture::~LibraryLogCapture() { av_log_set_callback(&av::LogCallback); }

std::string LibraryLogCapture::Text() const {
    std::lock_guard<std::mutex> lock(g_log_lock);
    return g_log_text;
}

StreamInfo ConversionTest::Convert(const std::string& input, const std::string& options, const std::string& output,
                                  bool overlay) {
    ParseOutcome parsed = Prepare("-an " + options, output, input);
    messages_ = parsed.errors;
    EXPECT_EQ(parsed.result, 0) << parsed.errors;
    // EXPECT_EQ records the failure but carries on, so this return is what keeps a refused parse
    // from being run.
    if (parsed.result != 0) {
        return {};
    }
    parsed.ctx->subtitle_overlay = overlay ? 1 : 0;
    TestHost host;
    const RunOutcome run = RunPiece(*parsed.ctx, host);
    messages_ += run.errors;
    EXPECT_EQ(run.result, 0) << run.errors;
    EXPECT_FALSE(run.aborted) << run.errors;
    const ProbeResult probe = Probe(Path(output));
    const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
    return video != nullptr ? *video : StreamInfo{};
}

}  // namespace vidmill::test
