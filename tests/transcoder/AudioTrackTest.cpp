/*
 * Runs whole conversions and checks each in two ways: by the sample rate of the sound written and
 * by the text the run printed on standard error. The generated tracks differ in rate, so the rate
 * in the output tells which one was taken. A source with a single track must leave the track
 * report out.
 */
#include "ConversionSupport.h"
#include "GenerateClip.h"

#include <string>
#include <vector>

// Sources with several sound tracks: the track flagged default is converted,
// without a flag the first one, and the log names the track taken and the
// other tracks' languages.
namespace vidmill::test {
namespace {

class AudioTracks : public ConversionTest {};

TEST_F(AudioTracks, TheDefaultTrackIsConverted) {
    constexpr int kDefault = AV_DISPOSITION_DEFAULT;
    struct Case {
        const char* label;
        std::vector<int> flags;  // per track; the tracks run at 44100, 22050, 16000 Hz
        int chosen;              // the track converted, from 0
    };
    const Case cases[] = {
        // Matroska marks the first track default when none is (its muxer's rule).
        {"no flags", {0, 0}, 0},
        {"second flagged", {0, kDefault}, 1},
        {"first flagged", {kDefault, 0}, 0},
        {"third flagged", {0, 0, kDefault}, 2},
        {"two flagged: the first of them", {0, kDefault, kDefault}, 1},
    };
    const int rates[] = {44100, 22050, 16000};
    const std::vector<std::string> languages = {"eng", "fre", "ger"};
    int n = 0;
    for (const Case& c : cases) {
        ClipSpec spec;
        spec.video_codec.clear();
        spec.audio_codec = "pcm_s16le";
        spec.seconds = 0.3;
        // Lists only the tracks after the first: two flags give {22050}, three give {22050,
        // 16000}.
        spec.extra_audio_rates.assign(rates + 1, rates + c.flags.size());
        spec.audio_dispositions = c.flags;
        spec.audio_languages = languages;
        const std::string input = Path("tracks" + std::to_string(n) + ".mkv");
        ASSERT_TRUE(GenerateClip(input, spec)) << c.label;
        // The number goes up only here, so a case's input and output share it and no case
        // overwrites another's files.
        const std::string output = "out" + std::to_string(n++) + ".mkv";
        // Copying keeps the source track's rate; an encode could resample and hide which track was
        // chosen.
        ParseOutcome parsed = Prepare("-vn 1 -f matroska -acodec copy", output, input);
        ASSERT_EQ(parsed.result, 0) << c.label << "\n" << parsed.errors;
        TestHost host;
        const RunOutcome run = RunPiece(*parsed.ctx, host);
        ASSERT_EQ(run.result, 0) << c.label << "\n" << run.errors;
        const ProbeResult probe = Probe(Path(output));
        const StreamInfo* audio = probe.Find(AVMEDIA_TYPE_AUDIO);
        ASSERT_NE(audio, nullptr) << c.label;
        EXPECT_EQ(audio->sample_rate, rates[c.chosen]) << c.label;

        // For "second flagged" this is "Audio track #0.1 (fre", without the closing bracket, so
        // more may follow the language.
        const std::string taken = "Audio track #0." + std::to_string(c.chosen) + " (" +
                                  languages[static_cast<size_t>(c.chosen)];
        EXPECT_NE(run.errors.find(taken), std::string::npos) << c.label << "\n" << run.errors;
        // The tracks passed over must appear too: "two flagged" expects "#0.0 (eng)" and "#0.2
        // (ger)".
        for (size_t i = 0; i < c.flags.size(); ++i) {
            if (static_cast<int>(i) != c.chosen) {
                EXPECT_NE(run.errors.find("#0." + std::to_string(i) + " (" + languages[i] + ")"), std::string::npos)
                    << c.label << "\n" << run.errors;
            }
        }
    }
}

TEST_F(AudioTracks, OneTrackNeedsNoReport) {
    ParseOutcome parsed = Prepare("-vn 1 -acodec pcm_s16le", "one.wav", Clips().audio_wav);
    ASSERT_EQ(parsed.result, 0) << parsed.errors;
    TestHost host;
    const RunOutcome run = RunPiece(*parsed.ctx, host);
    ASSERT_EQ(run.result, 0) << run.errors;
    // These words open the report looked for in the test above. If its wording changes, change
    // both, or this check passes whatever is printed.
    EXPECT_EQ(run.errors.find("Audio track"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace vidmill::test
