/*
 * Generates the shared input clips and runs the transcoder's command-line preparation, then reads
 * back what it set up. A test hands its options to Prepare, which wraps them into a full command
 * for PrepareText; that fills the context in a ParseOutcome and keeps the messages. FindStream,
 * PrivateOption and MuxerOption then look into the finished context.
 */
#include "TranscoderFixture.h"

#include "GenerateClip.h"

namespace vidmill::test {

const SharedClips& Clips() {
    static TempDir folder_owner;  // kept for the whole run
    TempDir* folder = &folder_owner;
    // Runs on the first call only, so the clips are made once. A failed EXPECT_TRUE doesn't stop
    // it: the paths are returned even when a clip is missing.
    static const SharedClips clips = [folder] {
        SharedClips c;
        c.pal_mp4 = (*folder / "pal.mp4").string();
        c.ntsc_avi = (*folder / "ntsc.avi").string();
        c.audio_wav = (*folder / "tone.wav").string();
        c.wide_mp4 = (*folder / "wide.mp4").string();
        ClipSpec pal;
        EXPECT_TRUE(GenerateClip(c.pal_mp4, pal));
        ClipSpec ntsc;
        ntsc.fps_num = 30000;
        ntsc.fps_den = 1001;
        ntsc.audio_codec = "libmp3lame";
        EXPECT_TRUE(GenerateClip(c.ntsc_avi, ntsc));
        ClipSpec tone;
        tone.video_codec.clear();
        tone.audio_codec = "pcm_s16le";
        tone.seconds = 1.0;
        EXPECT_TRUE(GenerateClip(c.audio_wav, tone));
        ClipSpec wide;
        wide.width = 192;
        wide.height = 108;
        wide.gop = 0;
        EXPECT_TRUE(GenerateClip(c.wide_mp4, wide));
        return c;
    }();
    return clips;
}

void TranscoderTest::SetUp() { av_log_set_level(AV_LOG_QUIET); }

ParseOutcome TranscoderTest::Prepare(const std::string& options, const std::string& output_name,
                                     const std::string& input) {
    return PrepareText("vidmill -y -i \"" + input + "\" " + options + " " + Out(output_name));
}

ParseOutcome TranscoderTest::PrepareText(const std::string& text) {
    ParseOutcome outcome;
    ::testing::internal::CaptureStderr();
    // staging_ belongs to the test, so a second call within one test gets the same staging object
    // but a fresh context.
    outcome.result = PrepareTranscode(staging_, text, *outcome.ctx);
    outcome.errors = ::testing::internal::GetCapturedStderr();
    return outcome;
}

OutputStreamSetup* FindStream(TranscodeContext& ctx, AVMediaType type, size_t file) {
    if (file >= ctx.output_files.size()) {
        return nullptr;
    }
    for (OutputStreamSetup& stream : ctx.output_files[file].streams) {
        if (stream.type == type) {
            return &stream;
        }
    }
    return nullptr;
}

std::string PrivateOption(AVCodecContext* enc, const char* name) {
    uint8_t* text = nullptr;
    if (enc == nullptr || enc->priv_data == nullptr || av_opt_get(enc->priv_data, name, 0, &text) < 0) {
        return "<none>";
    }
    std::string value(reinterpret_cast<char*>(text));
    // av_opt_get allocates the text, so it is copied first and then freed here.
    av_free(text);
    return value;
}

int64_t MuxerOption(AVFormatContext* oc, const char* name) {
    // Stays -1 when the muxer has no private data or no such option, so an option whose value is
    // -1 looks the same.
    int64_t value = -1;
    if (oc->priv_data != nullptr) {
        av_opt_get_int(oc->priv_data, name, 0, &value);
    }
    return value;
}

}  // namespace vidmill::test

// libx265 keeps a buffer of its own global state after an encoder is opened
// and closed; LeakSanitizer builds must not blame the transcoder for it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
