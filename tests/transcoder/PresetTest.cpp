/*
 * Checks how -target presets and preset files turn into muxer and encoder settings; nothing here
 * runs a conversion. Each test hands an option string to the fixture's Prepare or PrepareText and
 * gets back a result code, the error text and the parsed context. The checks then read the first
 * output file's container and the encoder contexts of its streams. The target tests depend on
 * which clip is the input, since its norm can decide the preset. The preset file tests first point
 * HOME at the test's own folder, and that must stay in force until their last parse.
 */
#include "TranscoderFixture.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace vidmill::test {
namespace {

// One row: the options and clip to parse, then the values the contexts must hold. time_base is the
// length of a picture, the inverse of the rate, so 30000/1001 fps is written {1001, 30000}.
struct TargetCase {
    const char* options;
    const char* input;  // "pal" or "ntsc"
    const char* format;
    int width;
    int height;
    AVRational time_base;
    int gop;
    const char* audio_codec;  // null: no check
    int sample_rate;
    const char* assumption;  // expected standard error
};

// A prefix on the target beats the clip's norm, and without one an -r given earlier beats it too:
// "-target vcd" on the NTSC clip gives 352x240, but "-r 25 -target vcd" on the same clip gives the
// PAL 352x288. The film norm shares the 720x480 picture and GOP of 18 with NTSC and differs in its
// time base.
TEST_F(TranscoderTest, TargetPresetsFollowTheNorm) {
    const std::vector<TargetCase> cases = {
        {"-target ntsc-dvd", "pal", "dvd", 720, 480, {1001, 30000}, 18, "ac3", 48000, ""},
        {"-target pal-vcd", "ntsc", "vcd", 352, 288, {1, 25}, 15, "mp2", 44100, ""},
        {"-target pal-svcd", "pal", "svcd", 480, 576, {1, 25}, 15, "mp2", 44100, ""},
        {"-target film-dvd", "pal", "dvd", 720, 480, {1001, 24000}, 18, "ac3", 48000, ""},
        {"-target dvd", "pal", "dvd", 720, 576, {1, 25}, 15, "ac3", 48000, "Assuming PAL for target.\n"},
        {"-target vcd", "ntsc", "vcd", 352, 240, {1001, 30000}, 18, "mp2", 44100, "Assuming NTSC for target.\n"},
        {"-r 25 -target vcd", "ntsc", "vcd", 352, 288, {1, 25}, 15, "mp2", 44100, "Assuming PAL for target.\n"},
    };
    for (const TargetCase& c : cases) {
        const std::string input = std::string(c.input) == "pal" ? Clips().pal_mp4 : Clips().ntsc_avi;
        ParseOutcome outcome = Prepare(c.options, "out.mpg", input);
        ASSERT_EQ(outcome.result, 0) << c.options << ": " << outcome.errors;
        // The whole error text is compared, so a row with a prefix must parse without printing
        // anything.
        EXPECT_EQ(outcome.errors, c.assumption) << c.options;
        AVFormatContext* oc = outcome.ctx->output_files[0].container.get();
        EXPECT_STREQ(oc->oformat->name, c.format) << c.options;
        AVCodecContext* video = FindStream(*outcome.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context.get();
        EXPECT_EQ(video->width, c.width) << c.options;
        EXPECT_EQ(video->height, c.height) << c.options;
        // av_cmp_q compares by value and returns 0 for equal fractions, so an unreduced time base
        // would pass too.
        EXPECT_EQ(av_cmp_q(video->time_base, c.time_base), 0) << c.options;
        EXPECT_EQ(video->gop_size, c.gop) << c.options;
        OutputStreamSetup* audio = FindStream(*outcome.ctx, AVMEDIA_TYPE_AUDIO);
        ASSERT_NE(audio, nullptr);
        EXPECT_STREQ(audio->encoder->name, c.audio_codec) << c.options;
        EXPECT_EQ(audio->encoder_context->sample_rate, c.sample_rate) << c.options;
    }
}

// Covers the rate and packet settings that the table above leaves out, with one target for each
// disc type.
TEST_F(TranscoderTest, TargetPresetDetails) {
    ParseOutcome dvd = Prepare("-target ntsc-dvd", "dvd.mpg");
    ASSERT_EQ(dvd.result, 0) << dvd.errors;
    AVFormatContext* dvd_oc = dvd.ctx->output_files[0].container.get();
    EXPECT_EQ(MuxerOption(dvd_oc, "muxrate"), 10080000);
    EXPECT_EQ(dvd_oc->packet_size, 2048u);
    AVCodecContext* dvd_video = FindStream(*dvd.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context.get();
    EXPECT_EQ(dvd_video->bit_rate, 6000000);
    EXPECT_EQ(dvd_video->rc_max_rate, 9000000);
    // The buffer size is counted in bits: 224 * 1024 * 8 = 1835008.
    EXPECT_EQ(dvd_video->rc_buffer_size, 1835008);
    EXPECT_EQ(FindStream(*dvd.ctx, AVMEDIA_TYPE_AUDIO)->encoder_context->bit_rate, 448000);

    ParseOutcome vcd = Prepare("-target pal-vcd", "vcd.mpg");
    ASSERT_EQ(vcd.result, 0) << vcd.errors;
    AVFormatContext* vcd_oc = vcd.ctx->output_files[0].container.get();
    EXPECT_EQ(MuxerOption(vcd_oc, "preload"), 440000);
    EXPECT_EQ(MuxerOption(vcd_oc, "muxrate"), 1411200);
    EXPECT_EQ(vcd_oc->packet_size, 2324u);
    AVCodecContext* vcd_audio = FindStream(*vcd.ctx, AVMEDIA_TYPE_AUDIO)->encoder_context.get();
    EXPECT_EQ(vcd_audio->ch_layout.nb_channels, 2);
    EXPECT_EQ(vcd_audio->bit_rate, 224000);

    ParseOutcome svcd = Prepare("-target pal-svcd", "svcd.mpg");
    ASSERT_EQ(svcd.result, 0) << svcd.errors;
    // scan_offset is a private option of the encoder, not a field of AVCodecContext, so it is read
    // by name and compared as text.
    EXPECT_EQ(PrivateOption(FindStream(*svcd.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context.get(), "scan_offset"),
              "true");
}

// The norm decides the chroma layout for dv, 4:2:0 for PAL and 4:1:1 for NTSC, while dv50 is 4:2:2
// in both. The last row names its norm, so no assumption is printed.
TEST_F(TranscoderTest, DvTargetsPickTheirPixelFormat) {
    const std::vector<std::tuple<const char*, const char*, AVPixelFormat, const char*>> cases = {
        {"-target dv", "pal", AV_PIX_FMT_YUV420P, "Assuming PAL for target.\n"},
        {"-target dv", "ntsc", AV_PIX_FMT_YUV411P, "Assuming NTSC for target.\n"},
        {"-target dv50", "pal", AV_PIX_FMT_YUV422P, "Assuming PAL for target.\n"},
        {"-target ntsc-dv50", "pal", AV_PIX_FMT_YUV422P, ""},
    };
    for (const auto& [options, input, pix_fmt, assumption] : cases) {
        const std::string path = std::string(input) == "pal" ? Clips().pal_mp4 : Clips().ntsc_avi;
        ParseOutcome outcome = Prepare(options, "out.dv", path);
        ASSERT_EQ(outcome.result, 0) << options << ": " << outcome.errors;
        EXPECT_EQ(outcome.errors, assumption);
        EXPECT_STREQ(outcome.ctx->output_files[0].container->oformat->name, "dv");
        EXPECT_EQ(FindStream(*outcome.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context->pix_fmt, pix_fmt) << options;
    }
}

// The order of options is the point here, so the full command line is spelled out. With -target
// ahead of -i there is no input to take the norm from, and neither a prefix nor -r supplies it.
TEST_F(TranscoderTest, TargetWithoutNormBeforeTheInputIsRefused) {
    ParseOutcome outcome = PrepareText("vidmill -y -target vcd -i \"" + Clips().pal_mp4 + "\" " + Out("out.mpg"));
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.errors,
              "Could not determine norm (PAL/NTSC/NTSC-Film) for target.\n"
              "Please prefix target with \"pal-\", \"ntsc-\" or \"film-\",\n"
              "or set a framerate with \"-r xxx\".\n");
}

// Options take effect in the order given, so whichever comes last wins. After the target, -b 5000k
// replaces its 6000000 and leaves the audio rate at 448000; before the target, both -b and -s are
// overwritten.
TEST_F(TranscoderTest, LaterOptionsOverrideTheTarget) {
    ParseOutcome after = Prepare("-target pal-dvd -b 5000k -s 352x288", "after.mpg");
    ASSERT_EQ(after.result, 0) << after.errors;
    AVCodecContext* video = FindStream(*after.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context.get();
    EXPECT_EQ(video->bit_rate, 5000000);
    EXPECT_EQ(video->width, 352);
    EXPECT_EQ(FindStream(*after.ctx, AVMEDIA_TYPE_AUDIO)->encoder_context->bit_rate, 448000);

    ParseOutcome before = Prepare("-b 1000 -s 352x288 -target pal-dvd", "before.mpg");
    ASSERT_EQ(before.result, 0) << before.errors;
    AVCodecContext* overridden = FindStream(*before.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context.get();
    EXPECT_EQ(overridden->bit_rate, 6000000);
    EXPECT_EQ(overridden->width, 720);
}

// Points HOME at the test's folder for the lifetime of the object.
class ScopedHome {
public:
    explicit ScopedHome(const std::filesystem::path& home) {
        if (const char* old = std::getenv("HOME")) {
            // Copied into a string because the pointer from getenv may not survive the setenv
            // below.
            old_ = old;
        }
        setenv("HOME", home.c_str(), 1);
    }
    // Also runs when a failed ASSERT leaves the test early, so later tests in the process see the
    // old HOME.
    ~ScopedHome() {
        if (old_) {
            setenv("HOME", old_->c_str(), 1);
        } else {
            unsetenv("HOME");
        }
    }

private:
    // Empty when HOME was not set at all, which the destructor restores by unsetting it; a HOME
    // set to "" is kept as a value.
    std::optional<std::string> old_;
};

TEST_F(TranscoderTest, PresetFilesAreFoundAndApplied) {
    ScopedHome home(dir_.path());
    std::filesystem::create_directories(dir_ / ".ffmpeg");
    // The file mixes a comment, a blank line and a CRLF ending; the carriage return must not
    // become part of the value 7.
    WriteFileBytes(dir_ / ".ffmpeg" / "small.ffpreset", "# a comment line\n\ng=7\r\nbf=0\nvcodec=mpeg4\n");
    // Found by "-vpre tiny" only together with the chosen codec's name, as no plain tiny.ffpreset
    // exists.
    WriteFileBytes(dir_ / ".ffmpeg" / "libx264-tiny.ffpreset", "crf=33\npreset=ultrafast\n");
    WriteFileBytes(dir_ / "direct.ffpreset", "acodec=mp2\n");

    ParseOutcome small = Prepare("-vpre small", "small.avi");
    ASSERT_EQ(small.result, 0) << small.errors;
    AVCodecContext* enc = FindStream(*small.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context.get();
    EXPECT_EQ(enc->gop_size, 7);
    EXPECT_STREQ(FindStream(*small.ctx, AVMEDIA_TYPE_VIDEO)->encoder->name, "mpeg4");

    ParseOutcome codec_named = Prepare("-vcodec libx264 -vpre tiny", "tiny.mp4");
    ASSERT_EQ(codec_named.result, 0) << codec_named.errors;
    // The option is a floating-point number printed as text, so crf=33 reads back with six
    // decimals.
    EXPECT_EQ(PrivateOption(FindStream(*codec_named.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context.get(), "crf"),
              "33.000000");

    // A full path works as a preset name too; this file lies outside .ffmpeg.
    ParseOutcome by_path = Prepare("-apre " + (dir_ / "direct.ffpreset").string(), "path.avi");
    ASSERT_EQ(by_path.result, 0) << by_path.errors;
    EXPECT_STREQ(FindStream(*by_path.ctx, AVMEDIA_TYPE_AUDIO)->encoder->name, "mp2");
}

TEST_F(TranscoderTest, PresetFileErrorsAbort) {
    ScopedHome home(dir_.path());
    std::filesystem::create_directories(dir_ / ".ffmpeg");
    const auto bad = dir_ / ".ffmpeg" / "bad.ffpreset";
    // The first line is valid, so the error must name the second one alone.
    WriteFileBytes(bad, "g=7\nno equals sign here\n");
    const auto unknown = dir_ / ".ffmpeg" / "unknown.ffpreset";
    // Well formed but unknown: the line splits at the equals sign, and the message shows both
    // halves.
    WriteFileBytes(unknown, "nosuchoption=3\n");

    ParseOutcome syntax = Prepare("-vpre bad", "out.avi");
    EXPECT_EQ(syntax.result, -1);
    EXPECT_EQ(syntax.errors, bad.string() + ": Invalid syntax: 'no equals sign here'\n");

    ParseOutcome option = Prepare("-vpre unknown", "out.avi");
    EXPECT_EQ(option.result, -1);
    EXPECT_EQ(option.errors,
              unknown.string() + ": Invalid option or argument: 'nosuchoption=3', parsed as 'nosuchoption' = '3'\n");

    ParseOutcome missing = Prepare("-spre ./nowhere", "out.avi");
    EXPECT_EQ(missing.result, -1);
    EXPECT_EQ(missing.errors, "File for preset './nowhere' not found\n");
}

}  // namespace
}  // namespace vidmill::test
