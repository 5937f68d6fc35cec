#include "JobTestSupport.h"

#include "jobs/EncoderRegistry.h"
#include "jobs/FFMpegEncoder.h"
#include "jobs/JobArguments.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace vidmill::test {
namespace {

constexpr double kFrame = 1.0 / 25.0;
const std::string kAudio = " -acodec libmp3lame -ab 64 -ar 44100 -ac 2 ";

TEST(JobArguments, PieceNamesSplittingOptionsAndArgumentStrings) {
    EXPECT_EQ(PieceOutputName("/out/film.avi", 1), "/out/film - 01.avi");
    EXPECT_EQ(PieceOutputName("/out/film.avi", 3), "/out/film - 03.avi");
    EXPECT_EQ(PieceOutputName("/out/film.x.avi", 99), "/out/film.x - 99.avi");
    EXPECT_EQ(PieceOutputName("/out/film.avi", 100), "/out/film - 100.avi");
    EXPECT_EQ(PieceOutputName("/out.d/film", 1), "");

    EXPECT_TRUE(IsSplitJob("-vcodec mpeg4 -t 600 -ab 128 "));
    EXPECT_TRUE(IsSplitJob("-fs 10000000 "));
    EXPECT_FALSE(IsSplitJob("-threads 2 -vcodec mpeg4 "));
    EXPECT_FALSE(IsSplitJob("-vcodec mpeg4 -t"));

    EXPECT_EQ(BuildArgumentString("/in/a b.mp4", "-vcodec mpeg4", "/out/a b.avi"),
              "vidmill -y -i \"/in/a b.mp4\" -vcodec mpeg4 \"/out/a b.avi\"");
    EXPECT_EQ(BuildArgumentString("/in/a\" -f image2 \"b.mp4", "", "/out/x.avi"), "");
    EXPECT_EQ(BuildArgumentString("/in/a.mp4", "", "/out/x\".avi"), "");
}

// Every job test runs with the encoder in this process and in a worker process.
class FFMpegEncoderTest : public JobTest, public ::testing::WithParamInterface<EncoderFactory> {
protected:
    CEncoder& Convert(const EncoderJob& job) { return ConvertJob(registry_, job); }
    // Whether the job took subtitles, where the encoder can say so (in this process).
    static void ExpectSubtitles(const CEncoder& encoder, bool expected) {
        if (const auto* inProcess = dynamic_cast<const CFFMpegEncoder*>(&encoder)) {
            EXPECT_EQ(inProcess->HasSubtitles(), expected);
        }
    }

    EncoderRegistry registry_{GetParam()};
};

std::string PlaceName(const ::testing::TestParamInfo<EncoderFactory>& place) {
    return place.index == 0 ? "InProcess" : "InAWorker";
}

INSTANTIATE_TEST_SUITE_P(Place, FFMpegEncoderTest,
                         ::testing::Values(EncoderFactory(MakeEncoder), EncoderFactory(MakeWorkerEncoder)),
                         PlaceName);

// The scaled-down form of a 25-minute source split at 600 s: 2.5 s at 1 s gives three
// pieces, the last one shorter, that follow each other frame by frame.
TEST_P(FFMpegEncoderTest, TimeLimitSplitsIntoNumberedPiecesThatAddUpToTheSource) {
    WriteFileBytes(dir_ / ".film.partial.avi", "");  // the reservation made when the job was composed
    const CEncoder& encoder = Convert(MakeJob(Clips().clip, Path("film.avi"), "-vcodec mpeg4 -qscale 3 -t 1" + kAudio));
    EXPECT_EQ(encoder.State(), kEncoderCompleted);
    EXPECT_EQ(encoder.GetProgress(), kProgressCompleted);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "film.avi"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / ".film.partial.avi"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "film - 04.avi"));

    const ProbeResult source = Probe(Clips().clip);
    const int64_t source_frames = source.Find(AVMEDIA_TYPE_VIDEO)->packets;
    const double expected[] = {1.0, 1.0, static_cast<double>(source_frames) * kFrame - 2.0};
    int64_t frames = 0;
    double total = 0.0;
    for (int piece = 1; piece <= 3; ++piece) {
        const std::string name = Path("film - 0" + std::to_string(piece) + ".avi");
        const ProbeResult probe = Probe(name);
        ASSERT_TRUE(probe.opened) << name;
        const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
        ASSERT_NE(video, nullptr) << name;
        EXPECT_NEAR(video->duration, expected[piece - 1], kFrame + 1e-6) << name;
        ASSERT_NE(probe.Find(AVMEDIA_TYPE_AUDIO), nullptr) << name;
        EXPECT_NEAR(probe.Find(AVMEDIA_TYPE_AUDIO)->duration, expected[piece - 1], 0.1) << name;
        if (piece > 1) {
            // The piece begins with the source picture that follows the last piece's
            // last one: the moving bars identify it among its neighbours.
            const Picture first = DecodePicture(name);
            double best = 1e9;
            int64_t best_frame = -1;
            for (int64_t f = frames - 2; f <= frames + 2; ++f) {
                const Picture candidate = DecodePicture(Clips().clip, static_cast<double>(f) * kFrame);
                double difference = 0.0;
                for (size_t i = 0; i < first.luma.size(); ++i) {
                    difference += std::abs(first.luma[i] - candidate.luma[i]);
                }
                if (difference < best) {
                    best = difference;
                    best_frame = f;
                }
            }
            EXPECT_EQ(best_frame, frames) << name;
        }
        frames += video->packets;
        total += video->duration;
    }
    EXPECT_EQ(frames, source_frames);
    EXPECT_NEAR(total, static_cast<double>(source_frames) * kFrame, 3 * kFrame);
}

TEST_P(FFMpegEncoderTest, SizeLimitCutsPiecesBySize) {
    // 16000 bytes a piece; the clip at this quality is several times that.
    const CEncoder& encoder = Convert(MakeJob(Clips().clip, Path("sized.avi"), "-an -vcodec mpeg4 -qscale 1 -fs 16000 "));
    EXPECT_EQ(encoder.State(), kEncoderCompleted);
    int64_t frames = 0;
    int pieces = 0;
    for (int piece = 1; std::filesystem::exists(PieceOutputName(Path("sized.avi"), piece)); ++piece) {
        const std::string name = PieceOutputName(Path("sized.avi"), piece);
        const ProbeResult probe = Probe(name);
        ASSERT_TRUE(probe.opened) << name;
        frames += probe.Find(AVMEDIA_TYPE_VIDEO)->packets;
        ++pieces;
        if (std::filesystem::exists(PieceOutputName(Path("sized.avi"), piece + 1))) {
            // A piece stops before it would be beyond its limit, a few frames short of it.
            EXPECT_GT(std::filesystem::file_size(name), 8000u) << name;
            EXPECT_LE(std::filesystem::file_size(name), 16000u) << name;
        }
    }
    EXPECT_GE(pieces, 3);
    EXPECT_EQ(frames, Probe(Clips().clip).Find(AVMEDIA_TYPE_VIDEO)->packets);
}

// A file that appeared under an output's final name while the job ran (here: before a
// job that reserved nothing) is never replaced: the job ends with a message naming it,
// its partial file goes, and the pieces it completed before stay.
TEST_P(FFMpegEncoderTest, AnOutputNeverReplacesAFileThatAppeared) {
    const struct {
        const char* label;
        const char* output;
        const char* options;
        const char* taken;
        std::vector<std::string> made;
    } cases[] = {
        {"whole file", "whole.avi", "-vcodec mpeg4", "whole.avi", {}},
        {"second piece", "split.avi", "-vcodec mpeg4 -t 1", "split - 02.avi", {"split - 01.avi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFileBytes(dir_ / c.taken, "the user's file");
        const int id = registry_.CreateEncoder(MakeJob(Clips().clip, Path(c.output), c.options + kAudio));
        ASSERT_GT(id, 0);
        const CEncoder& encoder = *registry_.FindEncoder(id);
        ASSERT_TRUE(WaitForEnd(encoder));
        EXPECT_EQ(encoder.GetProgress(), kProgressNotCompleted);
        // A worker's lines come as its job's; this process's are its own jobs'.
        const std::string logged = log_.Of(id) + log_.OfProcess();
        EXPECT_NE(logged.find("Cannot save \"" + Path(c.taken) +
                                   "\": a file of that name exists and is not replaced"),
                  std::string::npos)
            << logged;
        EXPECT_EQ(ReadFileBytes(dir_ / c.taken), "the user's file");
        EXPECT_FALSE(std::filesystem::exists(PartialOutputName(Path(c.taken))));
        std::vector<std::string> made;
        for (const std::string& name : c.made) {
            made.push_back(Path(name));
            EXPECT_TRUE(Probe(Path(name)).opened);
        }
        EXPECT_EQ(encoder.Files().outputs, made);
        EXPECT_TRUE(encoder.Files().unfinished.empty());
    }
}

TEST_P(FFMpegEncoderTest, ThreadsOptionDoesNotSplit) {
    const CEncoder& encoder = Convert(MakeJob(Clips().clip, Path("whole.avi"), "-threads 2 -vcodec mpeg4" + kAudio));
    EXPECT_EQ(encoder.State(), kEncoderCompleted);
    EXPECT_TRUE(Probe(Path("whole.avi")).opened);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "whole - 01.avi"));
}

// The piece cut short stays under its partial name for the task manager to keep or
// delete; nothing but complete pieces is under a final name.
TEST_P(FFMpegEncoderTest, StopDuringTheSecondPieceKeepsTheFirstOne) {
    Slowly slowly;
    CEncoder& encoder = StartJob(registry_, MakeJob(Clips().clip, Path("cut.avi"), "-vcodec mpeg4 -t 1" + kAudio));
    // Piece 1 covers 0 to 39.6, piece 2 39.6 to 79.2.
    ASSERT_TRUE(WaitForProgress(encoder, 45.0f));
    encoder.Pause();
    EXPECT_LT(encoder.GetProgress(), 79.0f);
    encoder.Stop();
    EXPECT_EQ(encoder.State(), kEncoderStopped);
    EXPECT_EQ(encoder.GetProgress(), kProgressNotCompleted);

    const ProbeResult first = Probe(Path("cut - 01.avi"));
    ASSERT_TRUE(first.opened);
    EXPECT_NEAR(first.Find(AVMEDIA_TYPE_VIDEO)->duration, 1.0, kFrame + 1e-6);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "cut - 02.avi"));
    const ProbeResult second = Probe(Path(".cut - 02.partial.avi"));
    ASSERT_TRUE(second.opened);  // cut short, with its trailer
    ASSERT_NE(second.Find(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_LT(second.Find(AVMEDIA_TYPE_VIDEO)->duration, 0.9);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "cut - 03.avi"));
    EXPECT_EQ(encoder.Files().outputs, std::vector<std::string>{Path("cut - 01.avi")});
    EXPECT_EQ(encoder.Files().unfinished, std::vector<std::string>{Path(".cut - 02.partial.avi")});
}

TEST_P(FFMpegEncoderTest, PauseHoldsTheJobAndResumeFinishesIt) {
    Slowly slowly;
    CEncoder& encoder = StartJob(registry_, MakeJob(Clips().clip, Path("paused.avi"), "-vcodec mpeg4" + kAudio));
    ASSERT_TRUE(WaitForProgress(encoder, 20.0f));
    encoder.Pause();
    EXPECT_EQ(encoder.State(), kEncoderPaused);
    // The pass in progress ends, however long that takes; then nothing moves.
    float held = 0.0f;
    ASSERT_TRUE(WaitForProgressToHold(encoder, held));
    EXPECT_GT(held, 20.0f);
    EXPECT_LT(held, 100.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(encoder.GetProgress(), held);
    EXPECT_EQ(encoder.State(), kEncoderPaused);
    encoder.Resume();
    ASSERT_TRUE(WaitForEnd(encoder));
    EXPECT_EQ(encoder.State(), kEncoderCompleted);
    // An ended job is neither paused nor resumed.
    encoder.Pause();
    EXPECT_EQ(encoder.State(), kEncoderCompleted);
    EXPECT_EQ(Probe(Path("paused.avi")).Find(AVMEDIA_TYPE_VIDEO)->packets,
              Probe(Clips().clip).Find(AVMEDIA_TYPE_VIDEO)->packets);
}

TEST_P(FFMpegEncoderTest, MissingSubtitleFileConvertsWithoutSubtitles) {
    EncoderJob job = MakeJob(Clips().clip, Path("nosubs.avi"), "-vcodec mpeg4" + kAudio);
    job.subtitleMode = EncoderJob::kSubtitleFile;
    job.subtitlePath = Path("missing.srt");
    const CEncoder& encoder = Convert(job);
    ExpectSubtitles(encoder, false);
    EXPECT_EQ(encoder.State(), kEncoderCompleted);
    EXPECT_TRUE(Probe(Path("nosubs.avi")).opened);
}

// An argument string cannot carry a double quote; the source is handed over by its
// descriptor, and its subtitles are still found beside it.
TEST_P(FFMpegEncoderTest, ASourceWhoseNameHoldsADoubleQuoteConverts) {
    const std::string source = Path("say \"hi\".mp4");
    std::filesystem::copy_file(Clips().clip, source);
    WriteFileBytes(dir_ / "say \"hi\".srt", "1\r\n00:00:00,000 --> 00:00:05,000\r\nHI\r\n\r\n");
    EncoderJob job = MakeJob(source, Path("say hi.avi"), "-vcodec mpeg4" + kAudio);
    job.subtitleMode = EncoderJob::kSubtitleAuto;
    const CEncoder& encoder = Convert(job);
    EXPECT_EQ(encoder.State(), kEncoderCompleted);
    ExpectSubtitles(encoder, true);
    const ProbeResult probe = Probe(Path("say hi.avi"));
    ASSERT_NE(probe.Find(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_NEAR(probe.Find(AVMEDIA_TYPE_VIDEO)->duration, 2.5, 0.1);
}

TEST_P(FFMpegEncoderTest, BurntInSubtitleChangesTheBottomOfThePicture) {
    WriteFileBytes(dir_ / "text.srt", "1\r\n00:00:00,000 --> 00:00:05,000\r\nHELLO WORLD\r\n\r\n");
    const std::string options = "-vcodec mpeg4 -qscale 2" + kAudio;
    EncoderJob job = MakeJob(Clips().clip, Path("subs.avi"), options);
    job.subtitleMode = EncoderJob::kSubtitleFile;
    job.subtitlePath = Path("text.srt");
    job.subtitleFontSize = 24;
    const CEncoder& with = Convert(job);
    ExpectSubtitles(with, true);
    EXPECT_EQ(with.State(), kEncoderCompleted);
    EXPECT_EQ(Convert(MakeJob(Clips().clip, Path("plain.avi"), options)).State(), kEncoderCompleted);

    const Picture subs = DecodePicture(Path("subs.avi"), 1.0);
    const Picture plain = DecodePicture(Path("plain.avi"), 1.0);
    ASSERT_EQ(subs.luma.size(), plain.luma.size());
    int changed_bottom = 0;
    int changed_top = 0;
    for (int y = 0; y < subs.height; ++y) {
        for (int x = 0; x < subs.width; ++x) {
            if (std::abs(subs.At(x, y) - plain.At(x, y)) > 48) {
                ++(y >= subs.height * 2 / 3 ? changed_bottom : changed_top);
            }
        }
    }
    EXPECT_GT(changed_bottom, 100);
    EXPECT_LT(changed_top, 20);
}

}  // namespace
}  // namespace vidmill::test
