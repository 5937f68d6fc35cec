/*
 * Writes one six-channel tone to a WAV file, converts it to stereo with several encoders and
 * compares the measured levels. The float output is converted first and serves as the yardstick,
 * so the test checks that the formats agree, not what the level is.
 */
#include "ConversionSupport.h"
#include "GenerateClip.h"

#include <cmath>
#include <string>

// 5.1 sound mixed down to stereo comes out at the same level whatever the
// encoder's sample format (the WebM profiles' Opus takes 16-bit integers).
namespace vidmill::test {
namespace {

class Downmix : public ConversionTest {};

// For a ratio of amplitudes: the 0.5 dB allowed below is about 6 percent.
double Decibels(double ratio) { return 20.0 * std::log10(ratio); }

TEST_F(Downmix, FiveOneToStereoHasOneLevelInEveryFormat) {
    ClipSpec spec;
    spec.video_codec.clear();
    spec.audio_codec = "pcm_s16le";
    spec.channels = 6;
    spec.sample_rate = 48000;
    spec.seconds = 0.5;
    spec.tone_level = 0.2;
    const std::string input = Path("surround.wav");
    ASSERT_TRUE(GenerateClip(input, spec));

    struct Case {
        const char* options;
        const char* output;
    };
    const Case reference = {"-vn 1 -ac 2 -acodec pcm_f32le", "float.wav"};
    const Case cases[] = {
        {"-vn 1 -ac 2 -acodec pcm_s16le", "integer.wav"},
        {"-vn 1 -ac 2 -ar 48000 -f webm -acodec libopus -ab 128k", "opus.webm"},
        {"-vn 1 -ac 2 -acodec libvorbis -ab 128k", "vorbis.ogg"},
        {"-vn 1 -ac 2 -f ipod -acodec aac -ab 160k", "aac.m4a"},
        {"-vn 1 -ac 2 -acodec libmp3lame -ab 192k", "lame.mp3"},
    };
    auto convert = [this](const Case& c) {
        ParseOutcome parsed = Prepare(c.options, c.output, Path("surround.wav"));
        EXPECT_EQ(parsed.result, 0) << c.output << "\n" << parsed.errors;
        // ASSERT macros cannot be used in a lambda that returns a value. The 0.0 returned here
        // fails the caller's check too, as its logarithm is minus infinity.
        if (parsed.result != 0) {
            return 0.0;
        }
        TestHost host;
        const RunOutcome run = RunPiece(*parsed.ctx, host);
        EXPECT_EQ(run.result, 0) << c.output << "\n" << run.errors;
        return AudioLevel(Path(c.output));
    };
    const double level = convert(reference);
    // The level is the divisor for all the cases below, so a silent or failed reference has to
    // stop the test here.
    ASSERT_GT(level, 0.0);
    for (const Case& c : cases) {
        EXPECT_NEAR(Decibels(convert(c) / level), 0.0, 0.5) << c.output;
    }
}

}  // namespace
}  // namespace vidmill::test
