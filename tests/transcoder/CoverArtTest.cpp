#include "ConversionSupport.h"
#include "GenerateClip.h"

#include <string>

// Music with cover art: the attached picture is never converted as video; audio
// outputs whose container holds a cover keep it, the others leave it out, and
// the conversion succeeds either way.
namespace vidmill::test {
namespace {

class CoverArt : public ConversionTest {};

TEST_F(CoverArt, IsKeptByAudioContainersAndNeverConvertedAsVideo) {
    struct Case {
        const char* source;   // container of the tagged song with its cover
        const char* options;  // a profile's options
        const char* output;
        bool cover;  // the output shows the cover as an attached picture
    };
    const char* mp3 = "-vn 1 -acodec libmp3lame -ab 128k";
    const Case cases[] = {
        {"mp3", mp3, "song.mp3", true},
        {"m4a", mp3, "song.mp3", true},
        {"flac", mp3, "song.mp3", true},
        {"mp3", "-vn 1 -f ipod -acodec aac", "song.m4a", true},
        {"mp3", "-vn 1 -acodec flac", "song.flac", true},
        {"mp3", "-vn 1 -acodec libvorbis", "song.ogg", true},
        {"mp3", "-vn 1 -f asf -acodec wmav2", "song.wma", false},
        {"mp3", "-vn 1 -acodec pcm_s16le", "song.wav", false},
        // Video profiles (DivX, MKV) make a sound-only file, not a film of the cover.
        {"mp3", "-vcodec mpeg4 -vtag DIVX -s 320x240 -acodec libmp3lame", "song.avi", false},
        {"mp3", "-f matroska -vcodec mpeg4 -acodec pcm_s16le", "song.mkv", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string label = std::string(c.source) + " -> " + c.output;
        const std::string input = Path(std::string("cover.") + c.source);
        ClipSpec spec;
        spec.video_codec.clear();
        spec.audio_codec = std::string(c.source) == "flac" ? "flac" : std::string(c.source) == "m4a" ? "aac" : "libmp3lame";
        spec.format = std::string(c.source) == "m4a" ? "ipod" : "";
        spec.seconds = 0.5;
        spec.cover_picture = true;
        ASSERT_TRUE(GenerateClip(input, spec)) << label;
        const std::string output = std::to_string(n++) + c.output;
        ParseOutcome parsed = Prepare(c.options, output, input);
        ASSERT_EQ(parsed.result, 0) << label << "\n" << parsed.errors;
        TestHost host;
        const RunOutcome run = RunPiece(*parsed.ctx, host);
        EXPECT_EQ(run.result, 0) << label << "\n" << run.errors;
        EXPECT_FALSE(run.aborted) << label << "\n" << run.errors;

        const ProbeResult probe = Probe(Path(output));
        ASSERT_TRUE(probe.opened) << label;
        const StreamInfo* audio = probe.Find(AVMEDIA_TYPE_AUDIO);
        ASSERT_NE(audio, nullptr) << label;
        EXPECT_NEAR(audio->duration, 0.5, 0.1) << label;
        const StreamInfo* picture = probe.Find(AVMEDIA_TYPE_VIDEO);
        if (c.cover) {
            ASSERT_NE(picture, nullptr) << label;
            EXPECT_EQ(picture->width, 32) << label;
            EXPECT_EQ(picture->height, 32) << label;
            EXPECT_EQ(DecodePicture(Path(output)).width, 32) << label;
        } else {
            EXPECT_EQ(picture, nullptr) << label;
        }
    }
}

}  // namespace
}  // namespace vidmill::test
