#include "ConversionSupport.h"
#include "GenerateClip.h"

#include <filesystem>

// Damaged and unusual inputs end in a message and a failed or shortened
// piece, never a crash, a hang or a leak (the suite also runs under
// AddressSanitizer).
namespace vidmill::test {
namespace {

class BadInputTest : public TranscoderTest {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::string Clip(const std::string& name, const ClipSpec& spec) {
        const std::string path = Path(name);
        EXPECT_TRUE(GenerateClip(path, spec));
        return path;
    }

    // Parses and runs; returns the parse result when it refused.
    RunOutcome Convert(const std::string& input, const std::string& options, const std::string& output) {
        ParseOutcome parsed = Prepare(options, output, input);
        if (parsed.result != 0) {
            return RunOutcome{parsed.result, false, parsed.errors};
        }
        ctx_ = std::move(parsed.ctx);
        return RunPiece(*ctx_, host_);
    }

    std::unique_ptr<TranscodeContext> ctx_;
    TestHost host_;
};

TEST_F(BadInputTest, TruncatedFileGivesAShortenedOutput) {
    ClipSpec spec;
    spec.format = "mpegts";
    const std::string whole = Clip("whole.ts", spec);
    std::string bytes = ReadFileBytes(whole);
    bytes.resize(bytes.size() / 2 + 77);  // cut in the middle of a packet
    WriteFileBytes(Path("cut.ts"), bytes);
    const RunOutcome run = Convert(Path("cut.ts"), "-vcodec mpeg4 -acodec libmp3lame", "cut.avi");
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_FALSE(run.aborted);
    const ProbeResult probe = Probe(Path("cut.avi"));
    ASSERT_TRUE(probe.opened);
    const int64_t frames = probe.Find(AVMEDIA_TYPE_VIDEO)->packets;
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 45);
}

TEST_F(BadInputTest, GarbageInTheMiddleIsSkipped) {
    ClipSpec spec;
    spec.format = "mpegts";
    spec.seconds = 3.0;
    const std::string whole = Clip("whole.ts", spec);
    std::string bytes = ReadFileBytes(whole);
    uint32_t noise = 12345;
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 20000 && i < bytes.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(noise >> 24);
    }
    WriteFileBytes(Path("noisy.ts"), bytes);
    const RunOutcome run = Convert(Path("noisy.ts"), "-vcodec mpeg4 -acodec libmp3lame", "noisy.avi");
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_FALSE(run.aborted);
    const ProbeResult probe = Probe(Path("noisy.avi"));
    ASSERT_TRUE(probe.opened);
    EXPECT_GT(probe.Find(AVMEDIA_TYPE_VIDEO)->packets, 40);
}

TEST_F(BadInputTest, ZeroDurationInputIsRefusedAsAnInput) {
    // A Matroska file with its header and no picture or sound: the library
    // cannot open it, so the conversion is refused (not its arguments).
    ClipSpec spec;
    spec.seconds = 0.0;
    spec.format = "matroska";
    const std::string empty = Clip("empty.mkv", spec);
    const RunOutcome run = Convert(empty, "-vcodec mpeg4 -acodec libmp3lame", "empty.avi");
    EXPECT_EQ(run.result, kRefusedFiles);
    EXPECT_FALSE(run.aborted);
    EXPECT_NE(run.errors.find(empty + ": Error while opening file\n"), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(Path("empty.avi")));
}

TEST_F(BadInputTest, FrameSizeChangeMidStreamKeepsTheOutputSize) {
    // Two MPEG-TS clips of different sizes, one after the other in one file.
    ClipSpec small;
    small.format = "mpegts";
    small.seconds = 1.0;
    small.audio_codec.clear();
    ClipSpec large = small;
    large.width = 240;
    large.height = 176;
    std::string bytes = ReadFileBytes(Clip("a.ts", small));
    const std::string second = ReadFileBytes(Clip("b.ts", large));
    bytes += second;
    WriteFileBytes(Path("joined.ts"), bytes);

    const RunOutcome run = Convert(Path("joined.ts"), "-vcodec mpeg4 -cropleft 8 -cropright 8", "joined.avi");
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_FALSE(run.aborted);
    EXPECT_NE(run.errors.find("Input Stream #0.0 frame size changed to 240x176, yuv420p\n"), std::string::npos)
        << run.errors;
    const ProbeResult probe = Probe(Path("joined.avi"));
    ASSERT_TRUE(probe.opened);
    const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(video->width, 144);
    EXPECT_EQ(video->height, 120);
    EXPECT_GT(video->packets, 40);
}

TEST_F(BadInputTest, SoundChangingMidStreamGetsANewResampler) {
    // Stereo at 44.1 kHz, then mono at 22.05 kHz, in one MPEG-TS stream (a
    // fuzzed file did this): the resampler set up for the first part must not
    // be handed the second part's samples (it read a channel that is not
    // there, and took the mono samples for stereo ones at the wrong rate).
    ClipSpec stereo;
    stereo.format = "mpegts";
    stereo.seconds = 1.0;
    stereo.video_codec.clear();
    stereo.audio_codec = "mp2";
    ClipSpec mono = stereo;
    mono.channels = 1;
    mono.sample_rate = 22050;
    std::string bytes = ReadFileBytes(Clip("stereo.ts", stereo));
    bytes += ReadFileBytes(Clip("mono.ts", mono));
    WriteFileBytes(Path("changing.ts"), bytes);

    const RunOutcome run = Convert(Path("changing.ts"), "-acodec pcm_s16le -ac 2 -ar 44100", "changing.wav");
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_FALSE(run.aborted) << run.errors;
    const ProbeResult probe = Probe(Path("changing.wav"));
    ASSERT_TRUE(probe.opened);
    const StreamInfo* audio = probe.Find(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(audio, nullptr);
    EXPECT_NEAR(audio->duration, 2.0, 0.1);
}

TEST_F(BadInputTest, UnwritableOutputIsRefusedWithAMessage) {
    const RunOutcome run = Convert(Clips().pal_mp4, "-vcodec mpeg4", "missing-folder/out.avi");
    EXPECT_EQ(run.result, kRefusedFiles);
    EXPECT_NE(run.errors.find("Could not open '" + Path("missing-folder/out.avi") + "'\n"), std::string::npos)
        << run.errors;
}

}  // namespace
}  // namespace vidmill::test
