/*
 * Checks how an output name selects an encoder, and how the registry numbers, finds, removes and
 * finally stops its encoders. No conversion runs: the registry gets a factory of fakes that write
 * their stops into a string owned by the test. That string is declared outside the registry's
 * scope, so it can still be read after the registry has been destroyed.
 */
#include "jobs/DpgEncoder.h"
#include "jobs/EncoderRegistry.h"
#include "jobs/HelixEncoder.h"

#include "JobTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vidmill::test {
namespace {

TEST(ChooseEncoder, TheLastExtensionChoosesWithoutRegardToCase) {
    // A dot in a folder's name does not count as an extension, so /out.d/clip gets no encoder,
    // while an unknown extension such as xyz still goes to the FFmpeg kind.
    const struct {
        const char* output;
        EncoderKind kind;
    } cases[] = {
        {"/out/clip.RMVB", EncoderKind::kRealMedia}, {"/out/clip.rm", EncoderKind::kRealMedia},
        {"/out/song.Ra", EncoderKind::kRealMedia},   {"/out/clip.DPG", EncoderKind::kDpg},
        {"/out/clip.dpg.avi", EncoderKind::kFFmpeg}, {"/out/clip.avi.dpg", EncoderKind::kDpg},
        {"/out/clip.mkv", EncoderKind::kFFmpeg},     {"/out/clip.xyz", EncoderKind::kFFmpeg},
        {"/out/clip", EncoderKind::kNone},           {"/out.d/clip", EncoderKind::kNone},
        {"clip.mp4", EncoderKind::kFFmpeg},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseEncoder(c.output), c.kind) << c.output;
    }
}

TEST(MakeEncoder, BuildsTheEncoderOfEachKind) {
    // The temporary owner lives to the end of the full expression, long enough for the cast
    // pointer to be compared with null.
    EXPECT_NE(dynamic_cast<CFFMpegDpgEncoder*>(MakeEncoder(EncoderKind::kDpg).get()), nullptr);
    EXPECT_NE(dynamic_cast<CFFMpegEncoder*>(MakeEncoder(EncoderKind::kFFmpeg).get()), nullptr);
    EXPECT_NE(dynamic_cast<CHelixEncoder*>(MakeEncoder(EncoderKind::kRealMedia).get()), nullptr);
    EXPECT_EQ(MakeEncoder(EncoderKind::kNone), nullptr);
}

// An encoder that runs nothing: its start fails for outputs named "refuse.*", and it
// records its stop in a shared journal.
class FakeEncoder : public CEncoder {
public:
    explicit FakeEncoder(std::string* journal) : journal_(journal) {}
    // The name is kept for the journal entry that Stop writes. The refusal matches the start of
    // the whole path, so the tests pass bare names without a folder.
    int Start(const EncoderJob& job) override {
        name_ = job.outputPath;
        if (name_.starts_with("refuse.")) {
            return -1;
        }
        state_ = kEncoderRunning;
        return 0;
    }
    void Stop() override {
        *journal_ += "stop " + name_ + ",";
        state_ = kEncoderStopped;
    }

private:
    std::string* journal_;
    std::string name_;
};

TEST(EncoderRegistry, JobIdsStartAt1025AndAFailedStartTakesNone) {
    std::string journal;
    std::vector<EncoderKind> kinds;
    {
        EncoderRegistry registry([&](EncoderKind kind) -> std::unique_ptr<CEncoder> {
            // Noted before the encoder is built, so the kinds of refused jobs are listed too.
            kinds.push_back(kind);
            return kind == EncoderKind::kNone ? nullptr : std::make_unique<FakeEncoder>(&journal);
        });
        EXPECT_EQ(registry.CreateEncoder(MakeJob("in.mp4", "no-extension", "")), -1);
        EXPECT_EQ(registry.CreateEncoder(MakeJob("in.mp4", "refuse.avi", "")), -1);
        EXPECT_EQ(registry.CreateEncoder(MakeJob("in.mp4", "a.avi", "")), 1025);
        EXPECT_EQ(registry.CreateEncoder(MakeJob("in.mp4", "refuse.dpg", "")), -1);
        EXPECT_EQ(registry.CreateEncoder(MakeJob("in.mp4", "b.DPG", "")), 1026);
        EXPECT_EQ(registry.CreateEncoder(MakeJob("in.mp4", "c.rmvb", "")), 1027);
        EXPECT_EQ(kinds, (std::vector<EncoderKind>{EncoderKind::kNone, EncoderKind::kFFmpeg, EncoderKind::kFFmpeg,
                                                   EncoderKind::kDpg, EncoderKind::kDpg, EncoderKind::kRealMedia}));
        EXPECT_EQ(journal, "");  // a failed start is deleted without a stop

        // 1024 and 1028 lie just outside the ids in use, 1025 to 1027.
        EXPECT_EQ(registry.RemoveEncoder(1024), -1);
        EXPECT_EQ(registry.RemoveEncoder(1028), -1);
        ASSERT_NE(registry.FindEncoder(1026), nullptr);
        EXPECT_EQ(registry.FindEncoder(1026)->State(), kEncoderRunning);
        EXPECT_EQ(registry.RemoveEncoder(1026), 0);
        EXPECT_EQ(journal, "stop b.DPG,");
        EXPECT_EQ(registry.FindEncoder(1026), nullptr);
        EXPECT_EQ(registry.RemoveEncoder(1026), -1);
        EXPECT_NE(registry.FindEncoder(1025), nullptr);
        // The freed 1026 is not handed out again; numbering goes on after 1027.
        EXPECT_EQ(registry.CreateEncoder(MakeJob("in.mp4", "d.mp4", "")), 1028);
        // Drops the entry of b.DPG, so that what the journal holds afterwards comes from the
        // registry's destruction alone.
        journal.clear();
    }
    // The registry stops what is left, in id order.
    EXPECT_EQ(journal, "stop a.avi,stop c.rmvb,stop d.mp4,");
}

}  // namespace
}  // namespace vidmill::test
