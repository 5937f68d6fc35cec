#include "ConversionSupport.h"
#include "GenerateClip.h"

#include <chrono>
#include <filesystem>
#include <thread>

// Pieces cut by time and size, and pause, resume and stop, as the FFmpeg
// encoder drives them.
namespace vidmill::test {
namespace {

using Clock = std::chrono::steady_clock;

class PieceTest : public TranscoderTest {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Prepares piece n of a split job into ctx, which carries the split state,
    // and seeks the input to where the last piece ended.
    int PreparePiece(TranscodeContext& ctx, const std::string& options, const std::string& output) {
        ::testing::internal::CaptureStderr();
        const int result = PrepareTranscode(staging_, "vidmill -y -i \"" + Clips().pal_mp4 + "\" " + options + " " +
                                                          Out(output), ctx);
        ::testing::internal::GetCapturedStderr();
        if (result != 0) {
            return result;
        }
        ++ctx.piece_number;
        ctx.input_finished = 0;
        ctx.start_time += static_cast<int64_t>(ctx.elapsed_seconds * 1000000.0);
        if (ctx.start_time > 0) {
            av_seek_frame(ctx.input_files.front().container.get(), -1, ctx.start_time, AVSEEK_FLAG_BACKWARD);
        }
        return 0;
    }
};

TEST_F(PieceTest, TimeLimitEndsTheFirstPieceAndTheNextPieceGoesOnFromThere) {
    TranscodeContext ctx;
    TestHost host;
    ASSERT_EQ(PreparePiece(ctx, "-t 1 -vcodec mpeg4 -acodec libmp3lame", "t-01.avi"), 0);
    const RunOutcome first = RunPiece(ctx, host);
    ASSERT_EQ(first.result, 0) << first.errors;
    EXPECT_EQ(ctx.input_finished, 0);
    EXPECT_NEAR(ctx.elapsed_seconds, 1.0, 0.05);
    // Progress: (elapsed + output time) x 99 / the 2 s input.
    EXPECT_NEAR(host.progress.load(), 49.5f, 2.5f);
    const ProbeResult one = Probe(Path("t-01.avi"));
    ASSERT_TRUE(one.opened);
    EXPECT_NEAR(static_cast<double>(one.Find(AVMEDIA_TYPE_VIDEO)->packets), 25.0, 1.0);
    EXPECT_NEAR(one.Find(AVMEDIA_TYPE_AUDIO)->duration, 1.0, 0.1);

    ASSERT_EQ(PreparePiece(ctx, "-t 1 -vcodec mpeg4 -acodec libmp3lame", "t-02.avi"), 0);
    const RunOutcome second = RunPiece(ctx, host);
    ASSERT_EQ(second.result, 0) << second.errors;
    const ProbeResult two = Probe(Path("t-02.avi"));
    ASSERT_TRUE(two.opened);
    EXPECT_NEAR(static_cast<double>(two.Find(AVMEDIA_TYPE_VIDEO)->packets), 25.0, 2.0);
    EXPECT_GT(host.progress.load(), 90.0f);
    if (ctx.input_finished == 0) {
        // The limit came just before the end of the input: one more piece,
        // which finds nothing left.
        EXPECT_NEAR(ctx.elapsed_seconds, 2.0, 0.1);
        ASSERT_EQ(PreparePiece(ctx, "-t 1 -vcodec mpeg4 -acodec libmp3lame", "t-03.avi"), 0);
        ASSERT_EQ(RunPiece(ctx, host).result, 0);
    } else {
        EXPECT_NEAR(ctx.elapsed_seconds, 1.0, 0.05);  // the last piece adds nothing
    }
    EXPECT_EQ(ctx.input_finished, 1);
}

TEST_F(PieceTest, SizeLimitEndsThePieceOnceTheFileIsBeyondIt) {
    // -fs 317200 leaves 10000 bytes for the piece; the whole clip at this
    // quality is more than twice as large.
    TranscodeContext ctx;
    TestHost host;
    ASSERT_EQ(PreparePiece(ctx, "-fs 317200 -an -vcodec mpeg4 -qscale 1", "fs-01.avi"), 0);
    const RunOutcome run = RunPiece(ctx, host);
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_EQ(ctx.input_finished, 0);
    const auto size = std::filesystem::file_size(Path("fs-01.avi"));
    EXPECT_GT(size, 10000u);
    EXPECT_LT(size, 20000u);
    EXPECT_GT(ctx.elapsed_seconds, 0.1);
    EXPECT_LT(ctx.elapsed_seconds, 1.9);
    const ProbeResult probe = Probe(Path("fs-01.avi"));
    ASSERT_TRUE(probe.opened);  // the cut piece has its trailer
    EXPECT_NEAR(static_cast<double>(probe.Find(AVMEDIA_TYPE_VIDEO)->packets), ctx.elapsed_seconds * 25.0, 1.5);
}

TEST_F(PieceTest, PauseConsumesNothingAndResumeContinuesWhereItStopped) {
    TranscodeContext ctx;
    TestHost host;
    ASSERT_EQ(PreparePiece(ctx, "-vcodec mpeg4 -acodec libmp3lame", "pause.avi"), 0);
    std::atomic<int> calls_when_paused{-1};
    host.on_progress = [&](TestHost& h, float percent) {
        if (percent > 20.0f && calls_when_paused.load() < 0) {
            calls_when_paused = h.progress_calls.load();
            h.paused = true;
        }
    };
    std::thread resumer([&] {
        while (!host.paused.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Paused for 400 ms: the loop made no progress in the meantime.
        EXPECT_EQ(host.progress_calls.load(), calls_when_paused.load());
        host.paused = false;
    });
    const RunOutcome run = RunPiece(ctx, host);
    resumer.join();
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_EQ(ctx.input_finished, 1);
    const ProbeResult probe = Probe(Path("pause.avi"));
    ASSERT_TRUE(probe.opened);
    EXPECT_NEAR(static_cast<double>(probe.Find(AVMEDIA_TYPE_VIDEO)->packets), 50.0, 1.0);
    EXPECT_NEAR(probe.Find(AVMEDIA_TYPE_AUDIO)->duration, 2.0, 0.1);
}

TEST_F(PieceTest, StopWhilePausedEndsThePieceWithin100Ms) {
    TranscodeContext ctx;
    TestHost host;
    ASSERT_EQ(PreparePiece(ctx, "-vcodec mpeg4 -acodec libmp3lame", "stop.avi"), 0);
    host.on_progress = [](TestHost& h, float percent) {
        if (percent > 20.0f) {
            h.paused = true;
        }
    };
    Clock::time_point stopped_at;
    std::thread stopper([&] {
        while (!host.paused.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        stopped_at = Clock::now();
        ctx.stop = 1;
    });
    ::testing::internal::CaptureStderr();
    const int result = RunTranscode(ctx, host);
    const auto ended_at = Clock::now();
    ::testing::internal::GetCapturedStderr();
    stopper.join();
    CleanupTranscode(ctx, host, false);
    ASSERT_EQ(result, 0);
    // Within one 100 ms sleep step, plus the trailer and a busy machine.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ended_at - stopped_at).count(), 150);
    EXPECT_EQ(ctx.input_finished, 0);
    const ProbeResult probe = Probe(Path("stop.avi"));
    ASSERT_TRUE(probe.opened);  // cut short, with a trailer
    const int64_t frames = probe.Find(AVMEDIA_TYPE_VIDEO)->packets;
    EXPECT_GT(frames, 5);
    EXPECT_LT(frames, 45);
}

}  // namespace
}  // namespace vidmill::test
