#include "ConversionSupport.h"
#include "GenerateClip.h"

#include <filesystem>

// A piece cut by -fs is at most that size, trailer included, and not far below
// it, whatever the container buffers and the encoders hold at the cut.
namespace vidmill::test {
namespace {

constexpr int64_t kLimit = 1048576;

class PieceSizeTest : public TranscoderTest {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
};

TEST_F(PieceSizeTest, ASizeCutPieceIsAtMostTheLimitAndWithinFifteenPercentOfIt) {
    // Footage-like pictures at 640 x 480 and sound, several megabytes in every case.
    ClipSpec spec;
    spec.width = 640;
    spec.height = 480;
    spec.seconds = 8.0;
    spec.natural = true;
    spec.video_codec = "mpeg4";
    spec.audio_codec = "pcm_s16le";
    const std::string source = Path("source.mkv");
    ASSERT_TRUE(GenerateClip(source, spec));

    const struct {
        const char* output;
        const char* options;
    } cases[] = {
        // Encoders that hold about 50 pictures back (look-ahead, threads).
        {"h264.mp4", "-vcodec libx264 -crf 20 -threads 2 -pix_fmt yuv420p -acodec aac -ab 160k"},
        {"h264.mkv", "-vcodec libx264 -crf 20 -threads 2 -pix_fmt yuv420p -acodec libvorbis -ab 128k"},
        {"vp8.webm", "-vcodec libvpx -b 3000k -deadline realtime -cpu-used 8 -acodec libvorbis -ab 128k"},
        // Containers with headers, padding and an index of their own.
        {"divx.avi", "-vcodec mpeg4 -vtag DX50 -qscale 2 -acodec libmp3lame -ab 128k"},
        {"mpeg2.vob", "-vcodec mpeg2video -b 5000k -acodec mp2 -ab 192k -f vob"},
        {"flv1.flv", "-vcodec flv -b 3000k -acodec libmp3lame -ab 128k -ar 44100"},
        {"wmv2.wmv", "-vcodec wmv2 -b 3000k -acodec wmav2 -ab 128k -f asf"},
        {"h263.3gp", "-vcodec h263 -s 352x288 -b 2000k -acodec aac -ab 64k -ar 22050 -ac 1"},
        {"theora.ogv", "-vcodec libtheora -b 3000k -acodec libvorbis -ab 128k -f ogg"},
        {"mjpeg.mov", "-vcodec mjpeg -pix_fmt yuvj420p -qscale 5 -acodec pcm_s16le"},
        // Sound only.
        {"pcm.wav", "-vn 1 -acodec pcm_s16le"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        TranscodeContext ctx;
        TestHost host;
        ::testing::internal::CaptureStderr();
        const int prepared = PrepareTranscode(staging_, "vidmill -y -i \"" + source + "\" " + c.options + " -fs " +
                                                            std::to_string(kLimit) + " " + Out(c.output),
                                              ctx);
        ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(prepared, 0);
        const RunOutcome run = RunPiece(ctx, host);
        ASSERT_EQ(run.result, 0) << run.errors;
        EXPECT_EQ(ctx.input_finished, 0) << "the source fits in one piece: the case proves nothing";
        const auto size = static_cast<int64_t>(std::filesystem::file_size(Path(c.output)));
        EXPECT_LE(size, kLimit);
        // The cut waits until every stream has reached the one that got furthest,
        // so that the next piece follows exactly; x264's held pictures come out
        // smaller than the ones before them, which the estimate takes them for.
        EXPECT_GE(size, kLimit * 85 / 100);
        const ProbeResult probe = Probe(Path(c.output));
        EXPECT_TRUE(probe.opened);  // the trailer is in
    }
}

}  // namespace
}  // namespace vidmill::test
