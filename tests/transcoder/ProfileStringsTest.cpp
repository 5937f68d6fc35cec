/*
 * Parses a table of complete option strings and then opens the encoder of each stream that is not
 * copied, so a combination that parses but that an encoder refuses fails here. No picture or
 * sample is encoded.
 */
#include "TranscoderFixture.h"

#include "av/CodecLock.h"

namespace vidmill::test {
namespace {

// The output name matters as much as the options: only the x264.m4v row passes -f, so elsewhere
// the container has to come from the file name or the -target.
struct ProfileCase {
    const char* options;
    const char* output;
};

// Option strings in the style the profile catalogue produces: each must parse
// against a generated input, and every stream it stages must open its encoder.
TEST_F(TranscoderTest, RealisticProfileStringsParseAndOpen) {
    // Every string ends in a space, which parsing has to tolerate.
    const std::vector<ProfileCase> cases = {
        {"-vcodec mpeg4 -s 320x240 -vb 768 -acodec libmp3lame -ab 128 ", "mpeg4.avi"},
        {"-vcodec libxvid -s 320x240 -b 768 -acodec libmp3lame -ab 128 -ar 44100 ", "xvid.avi"},
        {"-vcodec mpeg4 -mbd 2 -trellis 1 -g 300 -bf 2 -qscale 5 -acodec pcm_s16le ", "hq.avi"},
        {"-vcodec libx264 -crf 21 -s 320x240 -acodec aac -ab 128k ", "x264.mp4"},
        {"-vcodec libx264 -preset fast -b 768 -r 25 -s 320x240 -acodec aac -ab 96 -ac 2 -f mp4 ", "x264.m4v"},
        {"-target pal-dvd -b 5000k ", "dvd.mpg"},
        {"-target ntsc-vcd ", "vcd.mpg"},
        {"-vcodec mpeg2video -b 600k -strict -1 -s 352x288 -acodec mp2 ", "mpeg2.mpg"},
        {"-vcodec mpeg1video -r 25 -s 352x288 -b 1150 -acodec mp2 -ar 44100 -ab 224 ", "mpeg1.mpg"},
        {"-vcodec flv -b 500 -s 320x240 -acodec libmp3lame -ar 22050 -ab 64 ", "clip.flv"},
        {"-vcodec wmv2 -b 800 -s 320x240 -acodec wmav2 -ab 128 ", "clip.wmv"},
        {"-vcodec h263 -s 176x144 -b 200 -r 15 -acodec aac -ar 8000 -ac 1 -ab 12 ", "clip.3gp"},
        {"-vcodec libvpx -b 1000 -s 320x240 -acodec libvorbis -ab 128 ", "clip.webm"},
        {"-vcodec mjpeg -pix_fmt yuvj420p -qscale 3 -s 320x240 -acodec pcm_s16le ", "mjpeg.avi"},
        {"-vcodec mpeg4 -s 320x220 -padtop 10 -padbottom 10 -b 768 -acodec libmp3lame -ab 128 ", "box.avi"},
        {"-s 0x0 -vcodec mpeg4 -b 768 -acodec libmp3lame -ab 128 -t 600 ", "split.avi"},
        {"-vn 1 -acodec libmp3lame -ab 192 -ar 44100 ", "audio.mp3"},
        {"-vn 1 -acodec aac -ab 128 -ac 2 ", "audio.m4a"},
        {"-vn 1 -acodec libvorbis -aq 5 ", "audio.ogg"},
        {"-vn 1 -acodec pcm_s16le -ar 22050 ", "audio.wav"},
        {"-vcodec copy -acodec copy ", "copy.mkv"},
        {"-threads 2 -vcodec mpeg4 -b 768 -acodec libmp3lame -ab 128 -fs 1000000 ", "threads.avi"},
    };
    for (const ProfileCase& c : cases) {
        // The outcome lives for one pass of the loop, so each row starts from a context of its
        // own.
        ParseOutcome outcome = Prepare(c.options, c.output);
        ASSERT_EQ(outcome.result, 0) << c.options << ": " << outcome.errors;
        ASSERT_EQ(outcome.ctx->output_files.size(), 1u);
        const OutputFile& output = outcome.ctx->output_files[0];
        // Without this check a row that staged no streams would skip the loop below and pass.
        ASSERT_FALSE(output.streams.empty()) << c.options;
        for (const OutputStreamSetup& stream : output.streams) {
            // A copied stream has no encoder to open; in the copy.mkv row this skips both video
            // and audio.
            if (stream.stream_copy) {
                continue;
            }
            // Fatal, because the failure message below reads the encoder's name.
            ASSERT_NE(stream.encoder, nullptr) << c.options;
            // Not fatal, so one encoder that fails to open does not keep the remaining streams and
            // rows from being tried.
            EXPECT_EQ(av::OpenCodecContext(stream.encoder_context.get(), stream.encoder, nullptr), 0)
                << c.options << " / " << stream.encoder->name;
        }
    }
}

}  // namespace
}  // namespace vidmill::test
