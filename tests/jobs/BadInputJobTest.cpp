#include "JobTestSupport.h"

#include "catalogue/OutputNames.h"
#include "jobs/EncoderRegistry.h"

#include <filesystem>
#include <fstream>
#include <vector>

// Jobs that cannot convert end failed with the transcoder's or the library's
// message in their own log, while a job converting beside them is unaffected.
namespace vidmill::test {
namespace {

class BadInputJobTest : public JobTest {};

struct BadJob {
    const char* label;
    std::string source;
    std::string output;
    std::string options;
    std::string message;  // expected in the job's log, and in no other job's
    int state;            // how it ends: refused before converting (Ended) or cut off by a fatal error (Failed)
    int id = -1;
};

TEST_F(BadInputJobTest, EachBadJobFailsWithItsOwnMessageAndTheGoodJobCompletes) {
    const std::string clip = Clips().clip;
    WriteFileBytes(dir_ / "garbage.bin", std::string(4096, '\x5a'));
    const std::string whole = ReadFileBytes(clip);
    WriteFileBytes(dir_ / "truncated.mp4", whole.substr(0, whole.size() / 2));  // its index was at the end
    WriteFileBytes(dir_ / "a-file", "not a folder");
    const std::string audio = " -acodec libmp3lame -ab 64 ";

    std::vector<BadJob> jobs{
        {"refused argument string", clip, Path("refused.avi"), "-vcodec mpeg4 -nosuchoption 1" + audio,
         "unrecognized option '-nosuchoption'", kEncoderEnded},
        {"unknown codec in a profile", clip, Path("codec.avi"), "-vcodec nosuchcodec" + audio,
         "Unknown encoder 'nosuchcodec'", kEncoderEnded},
        {"missing source", Path("missing.mp4"), Path("missing.avi"), "-vcodec mpeg4" + audio,
         Path("missing.mp4") + ": no such file or directory", kEncoderEnded},
        {"output folder that cannot be written", clip, Path("a-file") + "/out.avi", "-vcodec mpeg4" + audio,
         "Could not open '" + Path("a-file") + "/.out.partial.avi'", kEncoderEnded},
        {"corrupt source", Path("garbage.bin"), Path("garbage.avi"), "-vcodec mpeg4" + audio,
         Path("garbage.bin") + ": ", kEncoderEnded},
        {"truncated source (a library line)", Path("truncated.mp4"), Path("truncated.avi"), "-vcodec mpeg4" + audio,
         "moov atom not found", kEncoderEnded},
        {"quote in a path", clip, Path("quote\".avi"), "-vcodec mpeg4" + audio, "double quote", kEncoderEnded},
        {"pieces smaller than a header", clip, Path("tiny.avi"), "-vcodec mpeg4 -fs 100" + audio,
         "Piece 1 reached its limit before any of the source was converted", kEncoderEnded},
    };

    EncoderRegistry registry;
    const int good = registry.CreateEncoder(MakeJob(clip, Path("good.avi"), "-vcodec mpeg4" + audio));
    ASSERT_GT(good, 0);
    for (BadJob& job : jobs) {
        job.id = registry.CreateEncoder(MakeJob(job.source, job.output, job.options));
        ASSERT_GT(job.id, 0) << job.label;
    }
    for (const BadJob& job : jobs) {
        const CEncoder& encoder = *registry.FindEncoder(job.id);
        ASSERT_TRUE(WaitForEnd(encoder)) << job.label;
        EXPECT_EQ(encoder.GetProgress(), kProgressNotCompleted) << job.label;
        EXPECT_EQ(encoder.State(), job.state) << job.label;
        const std::string text = log_.Of(job.id);
        EXPECT_NE(text.find(job.message), std::string::npos) << job.label << ":\n" << text;
        for (const BadJob& other : jobs) {
            if (&other != &job) {
                EXPECT_EQ(text.find(other.message), std::string::npos) << job.label << " has " << other.label;
            }
        }
    }
    // A job that failed on its own leaves nothing: no partial file, no final name.
    for (const BadJob& job : jobs) {
        EXPECT_FALSE(std::filesystem::exists(job.output)) << job.label;
        EXPECT_FALSE(std::filesystem::exists(PartialOutputName(job.output))) << job.label;
    }
    const CEncoder& encoder = *registry.FindEncoder(good);
    ASSERT_TRUE(WaitForEnd(encoder));
    EXPECT_EQ(encoder.GetProgress(), kProgressCompleted);
    EXPECT_EQ(encoder.State(), kEncoderCompleted);
    const ProbeResult probe = Probe(Path("good.avi"));
    ASSERT_TRUE(probe.opened);
    ASSERT_NE(probe.Find(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_NEAR(probe.Find(AVMEDIA_TYPE_VIDEO)->duration, 2.5, 0.1);
    for (const BadJob& job : jobs) {
        EXPECT_EQ(log_.Of(good).find(job.message), std::string::npos) << "the good job has " << job.label;
    }
}

// A disk that fills up while a job writes (its partial file a link to /dev/full): the
// job ends without completing, with the write error in its log, instead of passing a
// cut file for complete; nothing is left under the final name. A piece's partial name
// already taken (here by such a link) is never written through.
TEST_F(BadInputJobTest, AFullDiskFailsTheJob) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    const std::string audio = " -acodec libmp3lame -ab 64 ";
    struct FullDiskJob {
        const char* label;
        std::string output;
        std::string full;  // the partial file the job writes first
        std::string options;
        int state;
        std::string message;
    };
    const std::vector<FullDiskJob> jobs{
        {"whole file", Path("whole.avi"), Path(".whole.partial.avi"), "-vcodec mpeg4" + audio, kEncoderFailed,
         "No space left on device"},
        {"DPG file", Path("handheld.dpg"), Path(".handheld.partial.dpg"),
         "-vcodec mpeg1video -r 24 -ar 32000 -s 256x192 -b 320 -acodec mp2 -ab 112 -ac 2 ", kEncoderEnded,
         "Could not write '" + Path("handheld.dpg") + "': No space left on device"},
        {"split file", Path("split.avi"), Path(".split - 01.partial.avi"), "-vcodec mpeg4 -t 1" + audio,
         kEncoderEnded, "Cannot create \"" + Path(".split - 01.partial.avi") + "\": File exists"},
    };
    EncoderRegistry registry;
    for (const FullDiskJob& job : jobs) {
        std::filesystem::create_symlink("/dev/full", job.full);
        const int id = registry.CreateEncoder(MakeJob(Clips().clip, job.output, job.options));
        ASSERT_GT(id, 0) << job.label;
        const CEncoder& encoder = *registry.FindEncoder(id);
        ASSERT_TRUE(WaitForEnd(encoder)) << job.label;
        EXPECT_EQ(encoder.State(), job.state) << job.label;
        EXPECT_EQ(encoder.GetProgress(), kProgressNotCompleted) << job.label;
        EXPECT_NE(log_.Of(id).find(job.message), std::string::npos) << job.label << ":\n" << log_.Of(id);
        EXPECT_EQ(registry.RemoveEncoder(id), 0) << job.label;
        EXPECT_FALSE(std::filesystem::exists(job.output)) << job.label;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(Path(".split - 01.partial.avi")));
    EXPECT_FALSE(std::filesystem::exists(Path("split - 01.avi")));
}

}  // namespace
}  // namespace vidmill::test
