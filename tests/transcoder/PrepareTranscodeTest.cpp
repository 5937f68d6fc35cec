/*
 * Turns command lines into prepared jobs and checks what the preparation set up, without running a
 * transcode. A command line goes in through Prepare or PrepareText, and the outcome carries a
 * result code, the text reported along the way and the context. The result is asserted before the
 * context is read, because the checks that follow dereference it. From there FindStream leads to
 * the encoder settings of one stream, while limits, maps and sync values are read from the context
 * itself. The last test fills a HelixSettings instead and passes one staging object through
 * several parses, to show what carries over.
 */
#include "TranscoderFixture.h"
#include "av/AvLibrary.h"

#include <filesystem>

namespace vidmill::test {
namespace {

// Compared as the whole error text, final newline included, so a second message beside the warning
// would no longer match.
const char* kLowBitrate = "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s\n";

// A refused size is reported but does not fail the preparation: the result stays 0 and the encoder
// keeps the input's 160x120. The odd width 321 is refused in the same way, and the whole size is
// dropped, not rounded to 320.
TEST_F(TranscoderTest, KeepsTheInputSizeForZeroByZero) {
    ParseOutcome outcome = Prepare("-vcodec mpeg4 -s 0x0", "out.avi");
    ASSERT_EQ(outcome.result, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "Incorrect frame size\n");
    OutputStreamSetup* video = FindStream(*outcome.ctx, AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->encoder_context->width, 160);
    EXPECT_EQ(video->encoder_context->height, 120);

    ParseOutcome odd = Prepare("-vcodec mpeg4 -s 321x240", "odd.avi");
    ASSERT_EQ(odd.result, 0);
    EXPECT_EQ(odd.errors, "Incorrect frame size\n");
    EXPECT_EQ(FindStream(*odd.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context->width, 160);
}

// The encoder's size is what remains after cropping and scaling, with the bands added on top. Here
// 220 + 10 + 10 gives a height of 240, and the width stays 320 because no side band is asked for.
TEST_F(TranscoderTest, SizesAndPadBandsShapeTheVideoStream) {
    ParseOutcome outcome = Prepare("-vcodec mpeg4 -s 320x220 -padtop 10 -padbottom 10 -padcolor FFFFFF", "out.avi");
    ASSERT_EQ(outcome.result, 0) << outcome.errors;
    AVCodecContext* enc = FindStream(*outcome.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context.get();
    EXPECT_EQ(enc->width, 320);
    EXPECT_EQ(enc->height, 240);
    EXPECT_EQ(outcome.ctx->pad_top, 10);
    EXPECT_EQ(outcome.ctx->pad_bottom, 10);
    // FFFFFF becomes luma 255, the full range, with both chroma values at the neutral 128.
    EXPECT_EQ(outcome.ctx->pad_color_y, 255);  // white
    EXPECT_EQ(outcome.ctx->pad_color_u, 128);
    EXPECT_EQ(outcome.ctx->pad_color_v, 128);

    // Without -s the encoder takes the cropped size: 160 - 20 = 140 wide and 120 - 10 - 10 = 100
    // high.
    ParseOutcome cropped = Prepare("-vcodec mpeg4 -croptop 10 -cropbottom 10 -cropleft 20", "crop.avi");
    ASSERT_EQ(cropped.result, 0) << cropped.errors;
    AVCodecContext* crop_enc = FindStream(*cropped.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context.get();
    EXPECT_EQ(crop_enc->width, 140);
    EXPECT_EQ(crop_enc->height, 100);
    EXPECT_EQ(cropped.ctx->crop_top, 10);
    EXPECT_EQ(cropped.ctx->crop_left, 20);
}

// Options are handled in the order they are written. With -croptop ahead of -i there is no picture
// size yet to crop from, so even 10 lines are out of range, and unlike a bad -s this fails the
// whole preparation.
TEST_F(TranscoderTest, CropBeforeAnySizeIsOutOfRange) {
    ParseOutcome outcome = PrepareText("vidmill -croptop 10 -y -i \"" + Clips().pal_mp4 + "\" " + Out("out.avi"));
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.errors,
              "Vertical crop dimensions are outside the range of the original image.\n"
              "Remember to crop first and scale second.\n");
}

// The option consumes the argument after it, so a value has to be given. With 1 the video stream
// is left out and the audio stream stays.
TEST_F(TranscoderTest, VnTakesAValue) {
    ParseOutcome disabled = Prepare("-vn 1", "out.avi");
    ASSERT_EQ(disabled.result, 0) << disabled.errors;
    EXPECT_EQ(FindStream(*disabled.ctx, AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_NE(FindStream(*disabled.ctx, AVMEDIA_TYPE_AUDIO), nullptr);

    // The name after -vn is its value (0): video stays on and no output is made.
    ParseOutcome swallowed = Prepare("-vn", "out.avi");
    EXPECT_EQ(swallowed.result, -1);
    EXPECT_EQ(swallowed.errors, "At least one output file must be specified\n");
}

// Plain numbers are multiplied by 1000, fractions included: 512 gives 512000 and 0.5 gives 500
// bits/s. A k suffix does not multiply twice, so 64k is 64000. The low-rate warning is only a
// message, and the small rate still reaches the encoder.
TEST_F(TranscoderTest, BitRatesAreKilobitsWithALowRateWarning) {
    struct Case {
        const char* options;
        int64_t video;
        int64_t audio;
        bool warns;
    };
    // A rate of -1 marks a stream whose bit rate the case does not check.
    const std::vector<Case> cases = {
        {"-vcodec mpeg4 -b 512 -acodec mp2 -ab 128", 512000, 128000, false},
        {"-vcodec mpeg4 -vb 768 -acodec mp2 -ab 64k", 768000, 64000, false},
        {"-vcodec mpeg4 -b 0.5 -acodec mp2", 500, -1, true},
        {"-vcodec mpeg4 -acodec mp2 -ab 0.2", -1, 200, true},
        // A later video rate does not change the audio rate.
        {"-vcodec mpeg4 -acodec mp2 -ab 192 -b 2000", 2000000, 192000, false},
    };
    for (const Case& c : cases) {
        ParseOutcome outcome = Prepare(c.options, "out.avi");
        ASSERT_EQ(outcome.result, 0) << c.options << ": " << outcome.errors;
        if (c.video >= 0) {
            EXPECT_EQ(FindStream(*outcome.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context->bit_rate, c.video) << c.options;
        }
        if (c.audio >= 0) {
            EXPECT_EQ(FindStream(*outcome.ctx, AVMEDIA_TYPE_AUDIO)->encoder_context->bit_rate, c.audio) << c.options;
        }
        // One comparison serves both kinds of case: the text must equal the warning where warns is
        // true and differ from it where warns is false.
        EXPECT_EQ(outcome.errors == kLowBitrate, c.warns) << c.options << ": " << outcome.errors;
    }
}

// The stored volume is 256 + 2 x value: -128 gives 0, 0 gives 256 and 128 gives 512. The -128 case
// also shows that a value may begin with a dash without being taken for an option.
TEST_F(TranscoderTest, VolumeIsTwiceTheValueAround256) {
    const std::vector<std::pair<const char*, int>> cases = {{"-vol 0", 256}, {"-vol -128", 0}, {"-vol 128", 512}};
    for (const auto& [options, volume] : cases) {
        ParseOutcome outcome = Prepare(options, "out.avi");
        ASSERT_EQ(outcome.result, 0) << outcome.errors;
        EXPECT_EQ(outcome.ctx->audio_volume, volume) << options;
    }
}

TEST_F(TranscoderTest, DoubleDashMakesEveryLaterArgumentAName) {
    const std::filesystem::path previous = std::filesystem::current_path();
    // The output name has to begin with a dash to test the separator, so it cannot carry a
    // directory in front. Making the test's directory the current one puts the relative name
    // there.
    std::filesystem::current_path(dir_.path());
    ParseOutcome outcome = PrepareText("vidmill -y -i \"" + Clips().pal_mp4 + "\" -vcodec mpeg4 -- -out.avi");
    // Restored before the first assertion: a failed ASSERT returns at once and would leave the
    // whole test process in this directory.
    std::filesystem::current_path(previous);
    ASSERT_EQ(outcome.result, 0) << outcome.errors;
    ASSERT_EQ(outcome.ctx->output_files.size(), 1u);
    EXPECT_STREQ(outcome.ctx->output_files[0].container->url, "-out.avi");
    // The file is there although nothing has been transcoded, since preparing a job already opens
    // its output.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "-out.avi"));
}

// -fs is each piece's whole size, its trailer included: the cut leaves the room
// the trailer needs, so no fixed reserve is taken off.
TEST_F(TranscoderTest, SizeLimitIsThePiecesWholeSize) {
    // 307200 is the amount the Helix settings take off a limit (1000000 becomes 692800 there).
    // Here a limit of just that size must arrive unchanged and not shrink to 0, which is the value
    // without -fs.
    const std::vector<std::pair<const char*, int64_t>> cases = {
        {"", 0}, {"-fs 300000", 300000}, {"-fs 307200", 307200}, {"-fs 1000000", 1000000}};
    for (const auto& [options, limit] : cases) {
        ParseOutcome outcome = Prepare(options, "out.avi");
        ASSERT_EQ(outcome.result, 0) << outcome.errors;
        EXPECT_EQ(outcome.ctx->limit_filesize, limit) << options;
    }
}

TEST_F(TranscoderTest, HandsOverTheWholeRequest) {
    ParseOutcome outcome = Prepare(
        "-t 00:00:01.5 -ss 0.5 -vcodec mpeg4 -r 30000/1001 -aspect 16:9 -qscale 4 -acodec libmp3lame -ar 22050 -ac 1 "
        "-alang fre -metadata title=Clip -pass 1 -passlogfile /tmp/x -vsync 2 -async 1 -deinterlace -shortest "
        "-vframes 10 -top 1",
        "out.avi");
    ASSERT_EQ(outcome.result, 0) << outcome.errors;
    TranscodeContext& ctx = *outcome.ctx;
    // Times are held in microseconds, so 1.5 s is 1500000.
    EXPECT_EQ(ctx.recording_time, 1500000);
    EXPECT_EQ(ctx.start_time, 500000);  // after -i: the output start time
    EXPECT_EQ(ctx.pass, 1);
    EXPECT_EQ(ctx.pass_logfile_prefix, "/tmp/x");
    EXPECT_EQ(ctx.video_sync_method, 2);
    EXPECT_EQ(ctx.audio_sync_method, 1);
    EXPECT_EQ(ctx.deinterlace, 1);
    EXPECT_EQ(ctx.shortest, 1);
    EXPECT_EQ(ctx.max_video_frames, 10);
    EXPECT_EQ(ctx.top_field_first, 1);
    ASSERT_EQ(ctx.input_files.size(), 1u);
    ASSERT_EQ(ctx.output_files.size(), 1u);
    // The option defaults travel with the context, and no slot may be left null.
    for (const auto& defaults : ctx.codec_defaults) {
        EXPECT_NE(defaults, nullptr);
    }
    EXPECT_NE(ctx.sws_defaults, nullptr);

    AVCodecContext* video = FindStream(ctx, AVMEDIA_TYPE_VIDEO)->encoder_context.get();
    // The time base is the inverse of the frame rate: 30000/1001 pictures a second make one tick
    // 1001/30000 s.
    EXPECT_EQ(av_cmp_q(video->time_base, AVRational{1001, 30000}), 0);
    EXPECT_NE(video->flags & AV_CODEC_FLAG_QSCALE, 0);
    // -qscale is stored in lambda units, hence the factor, and takes effect through the QSCALE
    // flag checked above.
    EXPECT_EQ(video->global_quality, 4 * FF_QP2LAMBDA);
    EXPECT_NE(video->flags & AV_CODEC_FLAG_PASS1, 0);
    // -aspect gives the shape of the displayed picture while the encoder stores that of a pixel.
    // For 16:9 at 160x120 the pixel is 4:3, and 4/3 x 160/120 gives 16/9 again.
    EXPECT_NEAR(av_q2d(video->sample_aspect_ratio) * 160 / 120, 16.0 / 9.0, 0.01);

    OutputStreamSetup* audio = FindStream(ctx, AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(audio->encoder_context->sample_rate, 22050);
    EXPECT_EQ(audio->encoder_context->ch_layout.nb_channels, 1);
    EXPECT_STREQ(audio->encoder->name, "libmp3lame");
    AVDictionaryEntry* language = av_dict_get(audio->stream->metadata, "language", nullptr, 0);
    ASSERT_NE(language, nullptr);
    EXPECT_STREQ(language->value, "fre");
    AVDictionaryEntry* title = av_dict_get(ctx.output_files[0].container->metadata, "title", nullptr, 0);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->value, "Clip");
}

TEST_F(TranscoderTest, LogLevelOptionsStayWithTheirJob) {
    // Other jobs run in the same process: -loglevel and -debug set the
    // level of this job's library lines only.
    const int process_level = av::GetLogLevel();
    ParseOutcome level = Prepare("-loglevel 40", "level.avi");
    ASSERT_EQ(level.result, 0) << level.errors;
    EXPECT_EQ(level.ctx->log_level, 40);
    ParseOutcome debug = Prepare("-debug pict", "debug.avi");
    ASSERT_EQ(debug.result, 0) << debug.errors;
    EXPECT_EQ(debug.ctx->log_level, av::kLogDebug);
    // A job without either option holds no level at all, even right after two jobs that set one.
    ParseOutcome plain = Prepare("", "plain.avi");
    ASSERT_EQ(plain.result, 0) << plain.errors;
    EXPECT_FALSE(plain.ctx->log_level.has_value());
    EXPECT_EQ(av::GetLogLevel(), process_level);
}

// Placed before -i, -ss belongs to the input: it moves the input's timestamps back by at least 1 s
// (1000000 microseconds) and leaves the output start time at 0. After -i the same option sets
// start_time instead.
TEST_F(TranscoderTest, StartTimeBeforeTheInputSeeksIt) {
    ParseOutcome outcome = PrepareText("vidmill -y -ss 1 -i \"" + Clips().pal_mp4 + "\" " + Out("out.avi"));
    ASSERT_EQ(outcome.result, 0) << outcome.errors;
    EXPECT_EQ(outcome.ctx->start_time, 0);
    // The seek point is taken off the input's timestamps.
    EXPECT_LE(outcome.ctx->input_files[0].ts_offset, -1000000);
}

TEST_F(TranscoderTest, StreamsFollowTheFormatAndTheInput) {
    // An audio-only input gives an AVI without video.
    ParseOutcome audio_only = Prepare("", "out.avi", Clips().audio_wav);
    ASSERT_EQ(audio_only.result, 0) << audio_only.errors;
    EXPECT_EQ(audio_only.ctx->output_files[0].streams.size(), 1u);
    EXPECT_NE(FindStream(*audio_only.ctx, AVMEDIA_TYPE_AUDIO), nullptr);

    // An MP3 file is an audio job even from a video input.
    ParseOutcome mp3 = Prepare("", "out.mp3");
    ASSERT_EQ(mp3.result, 0) << mp3.errors;
    ASSERT_EQ(mp3.ctx->output_files[0].streams.size(), 1u);
    EXPECT_EQ(mp3.ctx->output_files[0].streams[0].type, AVMEDIA_TYPE_AUDIO);

    // Stream copy and extra streams.
    ParseOutcome copy = Prepare("-vcodec copy -acodec copy", "out.mkv");
    ASSERT_EQ(copy.result, 0) << copy.errors;
    EXPECT_TRUE(FindStream(*copy.ctx, AVMEDIA_TYPE_VIDEO)->stream_copy);
    EXPECT_TRUE(FindStream(*copy.ctx, AVMEDIA_TYPE_AUDIO)->stream_copy);

    // -newaudio follows the output name and adds a stream to that file, so it comes third, after
    // the file's own video and audio. It takes the codec from the -acodec written just before it.
    ParseOutcome extra =
        PrepareText("vidmill -y -i \"" + Clips().pal_mp4 + "\" " + Out("out.mkv") + " -acodec mp2 -newaudio");
    ASSERT_EQ(extra.result, 0) << extra.errors;
    ASSERT_EQ(extra.ctx->output_files[0].streams.size(), 3u);
    EXPECT_STREQ(extra.ctx->output_files[0].streams[2].encoder->name, "mp2");
}

TEST_F(TranscoderTest, ExistingOutputIsReplaced) {
    const auto existing = dir_ / "out.avi";
    WriteFileBytes(existing, std::string(1000, 'x'));
    ParseOutcome outcome = Prepare("", "out.avi");
    ASSERT_EQ(outcome.result, 0) << outcome.errors;
    // Releases the job before the size is read. The 1000 old bytes are gone and the size is 0, so
    // preparation empties the file and writes nothing into it yet.
    outcome.ctx.reset();
    EXPECT_EQ(std::filesystem::file_size(existing), 0u);

    // Here the name is a pattern for numbered pictures, not one file to open, and preparation
    // accepts it.
    ParseOutcome numbered = Prepare("-f image2", "still%03d.jpg");
    EXPECT_EQ(numbered.result, 0) << numbered.errors;
}

// A map is file:stream, optionally followed by the file and stream to sync with. 0:1 names no sync
// pair and so syncs with itself, 0:1. The second map takes stream 0 synced with stream 1, and its
// 0x0 shows that hexadecimal indexes are read.
TEST_F(TranscoderTest, MapsAreStagedWithTheirSyncStreams) {
    ParseOutcome outcome = Prepare("-map 0:1 -map 0x0:0:0:1 -map_meta_data 0:0", "out.avi");
    ASSERT_EQ(outcome.result, 0) << outcome.errors;
    ASSERT_EQ(outcome.ctx->stream_maps.size(), 2u);
    const StreamMap& first = outcome.ctx->stream_maps[0];
    EXPECT_EQ(first.file_index, 0);
    EXPECT_EQ(first.stream_index, 1);
    EXPECT_EQ(first.sync_file_index, 0);
    EXPECT_EQ(first.sync_stream_index, 1);
    EXPECT_EQ(outcome.ctx->stream_maps[1].sync_stream_index, 1);
    ASSERT_EQ(outcome.ctx->meta_data_maps.size(), 1u);
}

TEST_F(TranscoderTest, EncoderPrivateOptionsReachTheirEncoder) {
    ParseOutcome outcome =
        Prepare("-vcodec libx264 -crf 21 -preset fast -s 320x240 -acodec aac -ab 128k", "out.mp4");
    ASSERT_EQ(outcome.result, 0) << outcome.errors;
    AVCodecContext* video = FindStream(*outcome.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context.get();
    // The value is read back from the encoder as text, and crf is a floating-point option, hence
    // the six decimals.
    EXPECT_EQ(PrivateOption(video, "crf"), "21.000000");
    EXPECT_EQ(PrivateOption(video, "preset"), "fast");
    EXPECT_EQ(video->width, 320);
    AVCodecContext* audio = FindStream(*outcome.ctx, AVMEDIA_TYPE_AUDIO)->encoder_context.get();
    EXPECT_EQ(audio->bit_rate, 128000);

    // Given before the codec, a private option still finds its encoder.
    ParseOutcome early = Prepare("-crf 30 -vcodec libx264", "early.mp4");
    ASSERT_EQ(early.result, 0) << early.errors;
    EXPECT_EQ(PrivateOption(FindStream(*early.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context.get(), "crf"), "30.000000");

    // A good value for an option the chosen encoder lacks is kept, unused.
    EXPECT_EQ(Prepare("-vcodec mpeg4 -crf 23", "unused.avi").result, 0);

    // A generic option of the old generation still works on every codec.
    ParseOutcome strict = Prepare("-vcodec mpeg2video -b 600k -strict -1", "strict.mpg");
    ASSERT_EQ(strict.result, 0) << strict.errors;
    EXPECT_EQ(FindStream(*strict.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context->strict_std_compliance, -1);
}

TEST(HelixSettingsParse, FillsTheSettingsAndKeepsThePlatform) {
    OptionStaging staging;
    HelixSettings settings;
    ASSERT_EQ(PrepareHelixSettings(staging,
                                   "vidmill -b 450 -ab 64 -an -t 600 -fs 1000000 -r 30000/1001 -s 320x240 "
                                   "-aspect 4:3 -ar 44100 -ac 1 -sample_fmt u8 -rv40_platform 3 -vol 10 "
                                   "-padtop 4 -deinterlace -pass 2 ignored.rmvb",
                                   settings),
              0);
    EXPECT_EQ(settings.audio_disable, 1);
    EXPECT_EQ(settings.recording_time, 600000000);
    // 1000000 less a reserve of 307200 bytes, which the FFmpeg jobs above do not have.
    EXPECT_EQ(settings.limit_filesize, 692800);
    EXPECT_EQ(settings.frame_width, 320);
    EXPECT_EQ(settings.frame_height, 240);
    EXPECT_FLOAT_EQ(settings.aspect_ratio, 4.0f / 3.0f);
    // 30000/1001 is about 29.97, and only its whole part is kept.
    EXPECT_EQ(settings.frame_rate, 29.0);
    // The same rule as for FFmpeg jobs: 256 + 2 x 10.
    EXPECT_EQ(settings.audio_volume, 276);
    EXPECT_EQ(settings.audio_sample_rate, 44100);
    EXPECT_EQ(settings.audio_channels, 1);
    EXPECT_EQ(settings.bits_per_sample, 8);
    EXPECT_EQ(settings.pad_top, 4);
    EXPECT_EQ(settings.deinterlace, 1);
    EXPECT_EQ(settings.pass, 2);
    EXPECT_EQ(settings.video_bit_rate, 450000);
    EXPECT_EQ(settings.audio_bit_rate, 64000);
    EXPECT_EQ(settings.rv40_platform, 3);

    // The platform value survives the next parse; nothing else does.
    HelixSettings next;
    // The same staging object is used again on purpose: the platform is remembered there, while
    // the settings object is new. The fields checked below would show any other value left behind
    // by the first parse, such as 8 bits instead of the default 16.
    ASSERT_EQ(PrepareHelixSettings(staging, "vidmill -b 300", next), 0);
    EXPECT_EQ(next.rv40_platform, 3);
    EXPECT_EQ(next.audio_disable, 0);
    EXPECT_EQ(next.frame_rate, 0.0);
    EXPECT_EQ(next.bits_per_sample, 16);
    // With no -fs the limit stays 0, as the reserve is not subtracted from a missing limit.
    EXPECT_EQ(next.limit_filesize, 0);
    EXPECT_EQ(next.video_disable, 0);

    // -vn takes its 1 as a value here too, whereas -an in the first command line stands alone and
    // is followed directly by the next option.
    HelixSettings sound_only;
    ASSERT_EQ(PrepareHelixSettings(staging, "vidmill -vn 1 -ab 64", sound_only), 0);
    EXPECT_EQ(sound_only.video_disable, 1);
    EXPECT_EQ(sound_only.audio_disable, 0);
}

}  // namespace
}  // namespace vidmill::test
