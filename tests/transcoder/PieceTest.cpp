#include "ConversionSupport.h"
#include "GenerateClip.h"

#include <chrono>
#include <filesystem>
#include <thread>

// Pieces cut by time and size, and pause, resume and stop, as the FFmpeg
// encoder drives them.
namespace vidmill::test {
namespace {

class PieceTest : public TranscoderTest {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Cuts a 2.4 s clip into pieces of 1 s and checks each piece.
    void CutPiecesByTime(const std::string& input_options);

    // Prepares the next piece of a split job into ctx, which carries the
    // split state, and seeks the input to where the last piece ended, as the
    // FFmpeg encoder does.
    // input_options come before -i (the decoders' thread count, say).
    int PreparePiece(TranscodeContext& ctx, const std::string& options, const std::string& output,
                     const std::string& input = Clips().pal_mp4, const std::string& input_options = "") {
        ::testing::internal::CaptureStderr();
        const int result = PrepareTranscode(
            staging_, "vidmill -y " + input_options + "-i \"" + input + "\" " + options + " " + Out(output), ctx);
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

TEST_F(PieceTest, TimeLimitCutsPiecesThatFollowEachOtherExactly) {
    // 2.4 s with a single key frame: every piece after the first decodes from
    // the start and drops what the earlier pieces hold. Pieces of 1 s: 1 s,
    // 1 s and the last 0.4 s, which ends with the input. With one decoder thread
    // and with 16, whose decoder holds 15 pictures read ahead: the input then ends
    // during the second piece while its last pictures are still in the decoder.
    for (const char* decoder_threads : {"-threads 1 ", "-threads 16 "}) {
        SCOPED_TRACE(decoder_threads);
        CutPiecesByTime(decoder_threads);
    }
}

void PieceTest::CutPiecesByTime(const std::string& input_options) {
    ClipSpec spec;
    spec.seconds = 2.4;
    spec.gop = 0;
    spec.audio_codec = "pcm_s16le";  // so that the source's audio ends at 2.4 s too
    const std::string input = Path("long.mkv");
    ASSERT_TRUE(GenerateClip(input, spec));
    TranscodeContext ctx;
    TestHost host;
    const struct {
        const char* name;
        int64_t frames;
        double seconds;
        double elapsed;
        int finished;
    } pieces[] = {{"t-01.avi", 25, 1.0, 1.0, 0}, {"t-02.avi", 25, 1.0, 2.0, 0}, {"t-03.avi", 10, 0.4, 2.0, 1}};
    Picture last_of_previous;
    double piece_start = 0.0;
    for (const auto& piece : pieces) {
        ASSERT_EQ(PreparePiece(ctx, "-t 1 -vcodec rawvideo -acodec pcm_s16le", piece.name, input, input_options), 0);
        const RunOutcome run = RunPiece(ctx, host);
        ASSERT_EQ(run.result, 0) << run.errors;
        EXPECT_EQ(ctx.input_finished, piece.finished) << piece.name;
        EXPECT_NEAR(ctx.elapsed_seconds, piece.elapsed, 1e-9) << piece.name;
        const ProbeResult probe = Probe(Path(piece.name));
        ASSERT_TRUE(probe.opened) << piece.name;
        const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
        const StreamInfo* audio = probe.Find(AVMEDIA_TYPE_AUDIO);
        EXPECT_EQ(video->packets, piece.frames) << piece.name;
        EXPECT_NEAR(video->duration, piece.seconds, 0.001) << piece.name;
        EXPECT_NEAR(audio->start, 0.0, 0.001) << piece.name;
        EXPECT_NEAR(audio->duration, piece.seconds, 0.001) << piece.name;
        // No picture twice and none left out: each piece begins with the
        // picture after the previous piece's last (the bars move 2 pixels).
        const std::vector<Picture> pictures = DecodePictures(Path(piece.name));
        ASSERT_FALSE(pictures.empty());
        if (!last_of_previous.luma.empty()) {
            EXPECT_NE(pictures.front().luma, last_of_previous.luma) << piece.name;
            EXPECT_EQ(pictures.front().luma, DecodePicture(input, piece_start).luma) << piece.name;
        }
        last_of_previous = pictures.back();
        piece_start = ctx.elapsed_seconds;
    }
    // Progress: (elapsed + output time) x 99 / the 2.4 s input.
    EXPECT_GT(host.progress.load(), 90.0f);
}

TEST_F(PieceTest, SizeLimitEndsThePieceBeforeTheFileIsBeyondIt) {
    // 16000 bytes for the piece, trailer included; the whole clip at this quality
    // is more than twice as large.
    TranscodeContext ctx;
    TestHost host;
    ASSERT_EQ(PreparePiece(ctx, "-fs 16000 -an -vcodec mpeg4 -qscale 1", "fs-01.avi"), 0);
    const RunOutcome run = RunPiece(ctx, host);
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_EQ(ctx.input_finished, 0);
    const auto size = std::filesystem::file_size(Path("fs-01.avi"));
    EXPECT_GT(size, 8000u);
    EXPECT_LE(size, 16000u);
    EXPECT_GT(ctx.elapsed_seconds, 0.1);
    EXPECT_LT(ctx.elapsed_seconds, 1.9);
    const ProbeResult probe = Probe(Path("fs-01.avi"));
    ASSERT_TRUE(probe.opened);  // the cut piece has its trailer
    EXPECT_NEAR(static_cast<double>(probe.Find(AVMEDIA_TYPE_VIDEO)->packets), ctx.elapsed_seconds * 25.0, 1.5);
}

TEST_F(PieceTest, SizeCutPiecesFollowEachOtherExactly) {
    // A 4 s clip with sound cut by size into pieces of about a second: the pieces'
    // pictures are the source's, each once, and their sound adds up to the
    // source's, with each piece's sound as long as its pictures. A cut ends every
    // stream where the one that has got furthest is: the sound comes in packets of
    // its own length, and a frame-threaded decoder (16 threads) would hold 15
    // pictures read ahead of the sound beside them.
    ClipSpec spec;
    spec.seconds = 4.0;
    spec.audio_codec = "pcm_s16le";
    const std::string input = Path("four.mkv");
    ASSERT_TRUE(GenerateClip(input, spec));
    const std::vector<Picture> source = DecodePictures(input);
    ASSERT_EQ(source.size(), 100u);
    for (const char* decoder_threads : {"-threads 1 ", "-threads 16 "}) {
        SCOPED_TRACE(decoder_threads);
        TranscodeContext ctx;
        TestHost host;
        size_t next_picture = 0;
        int pieces = 0;
        double sound = 0.0;
        while (ctx.input_finished == 0) {
            ASSERT_LT(++pieces, 10);
            const std::string name = std::string(decoder_threads).substr(9, 2) + "-" + std::to_string(pieces) + ".avi";
            ASSERT_EQ(PreparePiece(ctx, "-fs 800000 -vcodec rawvideo -acodec pcm_s16le", name, input, decoder_threads), 0);
            ASSERT_EQ(RunPiece(ctx, host).result, 0);
            EXPECT_LE(std::filesystem::file_size(Path(name)), 800000u) << name;
            const ProbeResult probe = Probe(Path(name));
            ASSERT_TRUE(probe.opened) << name;
            const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
            const StreamInfo* audio = probe.Find(AVMEDIA_TYPE_AUDIO);
            ASSERT_TRUE(video != nullptr && audio != nullptr) << name;
            EXPECT_NEAR(audio->duration, video->duration, 0.001) << name;
            sound += audio->duration;
            for (const Picture& picture : DecodePictures(Path(name))) {
                ASSERT_LT(next_picture, source.size()) << name;
                ASSERT_EQ(picture.luma, source[next_picture].luma) << name << " picture " << next_picture;
                ++next_picture;
            }
        }
        EXPECT_GE(pieces, 4);
        EXPECT_EQ(next_picture, source.size());
        EXPECT_NEAR(sound, 4.0, 0.001);
    }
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

TEST_F(PieceTest, StopWhilePausedEndsThePieceWithoutAnotherPass) {
    // The wait of a paused job looks at the stop flag between its 100 ms
    // sleeps: the piece ends from there, with no further pass of the loop,
    // and is closed as a cut piece. (How soon is a matter of the sleep step,
    // not of a test on a shared machine.)
    TranscodeContext ctx;
    TestHost host;
    ASSERT_EQ(PreparePiece(ctx, "-vcodec mpeg4 -acodec libmp3lame", "stop.avi"), 0);
    std::atomic<int> calls_when_paused{-1};
    host.on_progress = [&](TestHost& h, float percent) {
        if (percent > 20.0f && calls_when_paused.load() < 0) {
            calls_when_paused = h.progress_calls.load();
            h.paused = true;
        }
    };
    std::thread stopper([&] {
        while (!host.paused.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ctx.stop = 1;
    });
    ::testing::internal::CaptureStderr();
    const int result = RunTranscode(ctx, host);
    ::testing::internal::GetCapturedStderr();
    stopper.join();
    CleanupTranscode(ctx, host, false);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(host.progress_calls.load(), calls_when_paused.load());
    EXPECT_TRUE(host.paused.load());  // the stop ended the piece, not a resume
    EXPECT_EQ(ctx.input_finished, 0);
    const ProbeResult probe = Probe(Path("stop.avi"));
    ASSERT_TRUE(probe.opened);  // cut short, with a trailer
    const int64_t frames = probe.Find(AVMEDIA_TYPE_VIDEO)->packets;
    EXPECT_GT(frames, 5);
    EXPECT_LT(frames, 45);
}

}  // namespace
}  // namespace vidmill::test
