#include "ConversionSupport.h"
#include "GenerateClip.h"

#include <map>
#include <string>

// Sources with a subtitle stream converted to every kind of container: text
// subtitles are carried in the container's text codec, picture subtitles are
// copied where the container takes them, the rest is left out with a line in
// the log; the conversion itself always succeeds.
namespace vidmill::test {
namespace {

class SubtitleStreams : public ConversionTest {
protected:
    // A 0.5 s clip of sound with one subtitle event, written once per kind.
    std::string Source(const std::string& container, const std::string& codec) {
        const std::string name = "source-" + codec + "." + container;
        if (made_.count(name) == 0) {
            ClipSpec spec;
            spec.video_codec.clear();
            spec.audio_codec = "pcm_s16le";
            spec.seconds = 0.5;
            spec.subtitle_text = "Hello";
            spec.subtitle_codec = codec;
            if (container == "mp4") {
                spec.audio_codec = "aac";
            }
            EXPECT_TRUE(GenerateClip(Path(name), spec)) << name;
            made_[name] = true;
        }
        return Path(name);
    }

    std::map<std::string, bool> made_;
};

TEST_F(SubtitleStreams, AreCarriedWhereTheContainerTakesThemAndNeverFailTheJob) {
    struct Case {
        const char* container;  // of the source
        const char* codec;      // of the source's subtitles
        const char* target;     // options naming the output's format and sound
        const char* extension;
        const char* expected;  // the output's subtitle codec; empty: left out with a log line
    };
    const char* mkv = "-f matroska -acodec pcm_s16le";
    const char* webm = "-f webm -acodec libvorbis";
    const char* mp4 = "-f mp4 -acodec aac";
    const char* mov = "-f mov -acodec aac";
    const char* avi = "-f avi -acodec pcm_s16le";
    const Case cases[] = {
        {"mkv", "subrip", mkv, "mkv", "subrip"},
        {"mkv", "ass", mkv, "mkv", "ass"},
        {"mkv", "webvtt", mkv, "mkv", "webvtt"},
        {"mp4", "mov_text", mkv, "mkv", "ass"},  // Matroska holds no mov_text: its own default
        {"mkv", "subrip", webm, "webm", "webvtt"},
        {"mkv", "ass", webm, "webm", "webvtt"},
        {"mkv", "subrip", mp4, "mp4", "mov_text"},
        {"mkv", "ass", mov, "mov", "mov_text"},
        {"mp4", "mov_text", mp4, "mp4", "mov_text"},
        {"mkv", "subrip", avi, "avi", ""},
        {"mkv", "dvdsub", mkv, "mkv", "dvd_subtitle"},
        {"mkv", "dvdsub", mp4, "mp4", "dvd_subtitle"},
        {"mkv", "dvdsub", webm, "webm", ""},
        {"mkv", "dvdsub", avi, "avi", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string label = std::string(c.container) + " " + c.codec + " -> " + c.target;
        const std::string input = Source(c.container, c.codec);
        const std::string output = "out" + std::to_string(n++) + "." + c.extension;
        ParseOutcome parsed = Prepare(c.target, output, input);
        ASSERT_EQ(parsed.result, 0) << label << "\n" << parsed.errors;
        TestHost host;
        const RunOutcome run = RunPiece(*parsed.ctx, host);
        EXPECT_EQ(run.result, 0) << label << "\n" << run.errors;
        EXPECT_FALSE(run.aborted) << label << "\n" << run.errors;
        const ProbeResult probe = Probe(Path(output));
        ASSERT_TRUE(probe.opened) << label;
        ASSERT_NE(probe.Find(AVMEDIA_TYPE_AUDIO), nullptr) << label;
        const StreamInfo* subtitles = probe.Find(AVMEDIA_TYPE_SUBTITLE);
        const bool leftOut = parsed.errors.find("subtitles are left out") != std::string::npos;
        if (*c.expected == '\0') {
            EXPECT_EQ(subtitles, nullptr) << label;
            EXPECT_TRUE(leftOut) << label << "\n" << parsed.errors;
        } else {
            ASSERT_NE(subtitles, nullptr) << label;
            EXPECT_EQ(subtitles->codec, c.expected) << label;
            EXPECT_EQ(subtitles->packets, 1) << label;
            EXPECT_FALSE(leftOut) << label;
        }
    }
}

TEST_F(SubtitleStreams, StayOutWhenTurnedOffOrChosen) {
    const std::string input = Source("mkv", "subrip");
    ParseOutcome off = Prepare("-f matroska -acodec pcm_s16le -sn", "off.mkv", input);
    ASSERT_EQ(off.result, 0) << off.errors;
    EXPECT_EQ(FindStream(*off.ctx, AVMEDIA_TYPE_SUBTITLE), nullptr);
    EXPECT_EQ(off.errors.find("left out"), std::string::npos) << off.errors;

    // A codec asked for is used as it is.
    ParseOutcome chosen = Prepare("-f matroska -acodec pcm_s16le -scodec ass", "chosen.mkv", input);
    ASSERT_EQ(chosen.result, 0) << chosen.errors;
    const OutputStreamSetup* stream = FindStream(*chosen.ctx, AVMEDIA_TYPE_SUBTITLE);
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(stream->encoder, nullptr);
    EXPECT_STREQ(stream->encoder->name, "ass");
}

}  // namespace
}  // namespace vidmill::test
