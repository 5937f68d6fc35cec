/*
 * Converts intact, truncated and empty sources and checks the end state, the reported shortfall,
 * the log lines and the files left behind. The suite is instantiated once per encoder factory, so
 * the same table of cases runs through both. Sources are generated or cut first, then each case
 * runs to its end before the next starts, sharing one registry, folder and log.
 */
#include "JobTestSupport.h"

#include "jobs/EncoderRegistry.h"
#include "jobs/JobArguments.h"

#include <cstdint>
#include <filesystem>
#include <string>

// A source that ends before the length its container states completes with a
// warning naming the time reached; one that gives nothing fails and keeps no output.
namespace vidmill::test {
namespace {

// Appended to each case's own options, so those must end with a space, as "-t 1 " does.
const std::string kOptions = "-vcodec mpeg4 -qscale 4 -acodec libmp3lame -ab 64 -ar 44100 -ac 2 ";

// A WAV file whose data chunk is empty: a header and no sound.
std::string EmptyWav() {
    // Little-endian, as RIFF requires: 44100 is 0xAC44 and gives the bytes 44 AC 00 00. The braced
    // list keeps zero bytes that a C string would end at.
    auto u32 = [](uint32_t v) { return std::string{char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; };
    // The RIFF size counts what follows it: 4 for "WAVE", 8 + 16 for the fmt chunk and 8 for the
    // data header make 36, plus no samples. A frame is 2 channels of 2 bytes, hence the 4s.
    return "RIFF" + u32(36) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(2) + u32(44100) + u32(44100 * 4) + u16(4) +
           u16(16) + "data" + u32(0);
}

class DamagedSourceJobTest : public JobTest, public ::testing::WithParamInterface<EncoderFactory> {
protected:
    EncoderRegistry registry_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Place, DamagedSourceJobTest,
                         ::testing::Values(EncoderFactory(MakeEncoder), EncoderFactory(MakeWorkerEncoder)),
                         [](const ::testing::TestParamInfo<EncoderFactory>& place) {
                             // The index follows the order of the factories in Values above;
                             // reordering them swaps the names.
                             return std::string(place.index == 0 ? "InProcess" : "InAWorker");
                         });

TEST_P(DamagedSourceJobTest, ASourceThatEndsEarlyWarnsAndOneThatGivesNothingFails) {
    ClipSpec spec;
    spec.seconds = 4.0;
    spec.audio_codec = "mp2";
    ASSERT_TRUE(GenerateClip(Path("whole.mkv"), spec));
    ASSERT_TRUE(GenerateClip(Path("whole.ts"), spec));
    for (const char* name : {"whole.mkv", "whole.ts"}) {
        const std::string bytes = ReadFileBytes(dir_ / name);
        // Multiplied before dividing, as 6 / 10 alone is 0 in integers. Six tenths of a 4 s clip
        // is about 2.4 s, the time the cut cases expect.
        WriteFileBytes(dir_ / (std::string("cut-") + name), bytes.substr(0, bytes.size() * 6 / 10));
    }
    WriteFileBytes(dir_ / "empty.wav", EmptyWav());

    const struct {
        const char* label;
        const char* source;
        const char* options;
        int state;
        ShortfallKind kind;
        double reached;  // seconds, for a source that ended early
    } cases[] = {
        {"whole source", "whole.mkv", "", kEncoderCompleted, ShortfallKind::kNone, 0.0},
        {"whole source in pieces", "whole.mkv", "-t 1 ", kEncoderCompleted, ShortfallKind::kNone, 0.0},
        {"cut at 60%", "cut-whole.mkv", "", kEncoderCompleted, ShortfallKind::kEndedEarly, 2.4},
        {"cut at 60%, in pieces", "cut-whole.mkv", "-t 1 ", kEncoderCompleted, ShortfallKind::kEndedEarly, 2.4},
        // A stream without an index: its length is only known from what is there.
        {"cut transport stream", "cut-whole.ts", "", kEncoderCompleted, ShortfallKind::kNone, 0.0},
        {"empty WAV", "empty.wav", "", kEncoderFailed, ShortfallKind::kNone, 0.0},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string output = Path("out-" + std::to_string(++number) + ".avi");
        const int id = registry_.CreateEncoder(MakeJob(Path(c.source), output, std::string(c.options) + kOptions));
        ASSERT_GT(id, 0);
        const CEncoder& encoder = *registry_.FindEncoder(id);
        ASSERT_TRUE(WaitForEnd(encoder));
        EXPECT_EQ(encoder.State(), c.state);
        const SourceShortfall shortfall = encoder.Shortfall();
        EXPECT_EQ(shortfall.kind, c.kind);
        // Both logs are joined, so the checks hold whichever of them a line went to.
        const std::string log = log_.OfProcess() + log_.Of(id);
        if (c.kind == ShortfallKind::kEndedEarly) {
            // The tolerance keeps the time within 2.1 to 2.7 s, so the warning's whole seconds are
            // 02.
            EXPECT_NEAR(shortfall.reached, c.reached, 0.3);
            EXPECT_NEAR(shortfall.duration, 4.0, 0.1);
            EXPECT_NE(log.find("Warning: The source ended early, at 00:00:02."), std::string::npos) << log;
        }
        if (c.state == kEncoderFailed) {
            EXPECT_NE(log.find("Nothing was converted"), std::string::npos) << log;
            EXPECT_TRUE(encoder.Files().outputs.empty());
            for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
                // Searching anywhere in the name also catches a partial file or a numbered piece
                // of this case's output.
                EXPECT_EQ(entry.path().filename().string().find("out-" + std::to_string(number)), std::string::npos)
                    << entry.path();
            }
        } else {
            EXPECT_FALSE(encoder.Files().outputs.empty());
        }
    }
}

}  // namespace
}  // namespace vidmill::test
