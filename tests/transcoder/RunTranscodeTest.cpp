#include "ConversionSupport.h"
#include "GenerateClip.h"
#include "av/AvLibrary.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vidmill::test {
namespace {

class RunTranscodeTest : public TranscoderTest {
protected:
    // Parses and runs one piece; the output is a file of the test's folder.
    RunOutcome Convert(const std::string& options, const std::string& output_name,
                       const std::string& input = Clips().pal_mp4) {
        ParseOutcome parsed = Prepare(options, output_name, input);
        EXPECT_EQ(parsed.result, 0) << parsed.errors;
        if (parsed.result != 0) {
            return RunOutcome{-1, false, parsed.errors};
        }
        ctx_ = std::move(parsed.ctx);
        return RunPiece(*ctx_, host_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::unique_ptr<TranscodeContext> ctx_;
    TestHost host_;
};

struct ConversionCase {
    const char* name;
    std::string options;
    std::string output;
    const char* video;  // expected codec, or "" for none
    const char* audio;
    int width, height;
    int64_t frames;      // video packets
    int64_t frame_slack;  // a new frame rate may end one picture either way
    double fps;          // of the output
    double start;        // where every stream starts, in seconds
};

void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }

// The shared 2 s clip is 160x120 at 25 fps, MPEG-4 + AAC.
const ConversionCase kConversions[] = {
    {"AviMpeg4Mp3", "-vcodec mpeg4 -b 300 -s 96x72 -acodec libmp3lame -ab 64", "a.avi", "mpeg4", "mp3", 96, 72, 50, 0, 25, 0},
    {"AviMpeg4Aac", "-vcodec mpeg4 -acodec aac -ab 64", "k.avi", "mpeg4", "aac", 160, 120, 50, 0, 25, 0},
    {"MkvMpeg4Aac", "-vcodec mpeg4 -acodec aac -ab 64", "l.mkv", "mpeg4", "aac", 160, 120, 50, 0, 25, 0},
    {"Mp4X264Aac", "-vcodec libx264 -preset ultrafast -acodec aac -ab 96", "b.mp4", "h264", "aac", 160, 120, 50, 0, 25, 0},
    {"CopyToMkv", "-vcodec copy -acodec copy", "c.mkv", "mpeg4", "aac", 160, 120, 50, 0, 25, 0},
    {"VsyncDropsTo10Fps", "-an -vcodec mpeg4 -r 10", "d.avi", "mpeg4", "", 160, 120, 20, 1, 10, 0},
    {"VsyncDuplicatesTo50Fps", "-an -vcodec mpeg4 -r 50", "e.avi", "mpeg4", "", 160, 120, 100, 2, 50, 0},
    {"AudioOnlyPcm", "-vn 1 -acodec pcm_s16le -ar 22050 -ac 1", "f.wav", "", "pcm_s16le", 0, 0, 0, 0, 0, 0},
    {"CropToSmallerPicture", "-an -vcodec mpeg4 -croptop 20 -cropbottom 20", "g.avi", "mpeg4", "", 160, 80, 50, 0, 25, 0},
    {"DeinterlacedPictures", "-an -vcodec mpeg4 -deinterlace", "i.avi", "mpeg4", "", 160, 120, 50, 0, 25, 0},
    {"AudioSyncStretchesSamples", "-vcodec mpeg4 -acodec libmp3lame -async 100", "j.avi", "mpeg4", "mp3", 160, 120, 50, 0, 25, 0},
    // MPEG-TS starts its clock at 1.4 s; MPEG-2 video decodes one picture ahead of showing it.
    {"MpegTsWithMp2", "-vcodec mpeg2video -acodec mp2 -ar 48000", "h.ts", "mpeg2video", "mp2", 160, 120, 50, 0, 25, 1.44},
};

// The audio of a conversion lasts as long as asked, plus what the codecs
// add at the ends: the source's AAC decoder fills its last frame (23 ms),
// the output's encoder delay and last packet (MP3: three packets at most).
void ExpectAudioLasts(const StreamInfo& audio, double seconds) {
    const double frame = AudioFrameSeconds(audio);
    EXPECT_GE(audio.duration, seconds - 0.001);
    EXPECT_LE(audio.duration, seconds + 3 * frame + 0.024);
}

class ConversionTable : public RunTranscodeTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionTable, WritesTheExpectedStreams) {
    const ConversionCase& c = GetParam();
    const RunOutcome run = Convert(c.options, c.output);
    ASSERT_EQ(run.result, 0) << run.errors;
    ASSERT_FALSE(run.aborted) << run.errors;
    EXPECT_NE(run.errors.find("Stream mapping:\n  Stream #0."), std::string::npos) << run.errors;
    EXPECT_EQ(ctx_->input_finished, 1);

    const ProbeResult probe = Probe(Path(c.output));
    ASSERT_TRUE(probe.opened);
    const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
    const StreamInfo* audio = probe.Find(AVMEDIA_TYPE_AUDIO);
    if (*c.video != '\0') {
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->codec, c.video);
        EXPECT_EQ(video->width, c.width);
        EXPECT_EQ(video->height, c.height);
        EXPECT_NEAR(static_cast<double>(video->packets), static_cast<double>(c.frames),
                    static_cast<double>(c.frame_slack));
        EXPECT_EQ(host_.frame_count, video->packets);
        // Starting at its place, without an empty slot anywhere.
        EXPECT_NEAR(video->start, c.start, 0.001);
        EXPECT_NEAR(video->duration, static_cast<double>(video->packets) / c.fps, 0.001);
    } else {
        EXPECT_EQ(video, nullptr);
    }
    if (*c.audio != '\0') {
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->codec, c.audio);
        EXPECT_NEAR(audio->start, c.start, 0.001);
        ExpectAudioLasts(*audio, 2.0);
    } else {
        EXPECT_EQ(audio, nullptr);
    }
    EXPECT_GT(host_.progress.load(), 90.0f);
    EXPECT_LE(host_.progress.load(), 99.0f);
    EXPECT_EQ(host_.state, 0);
}

INSTANTIATE_TEST_SUITE_P(Clips, ConversionTable, ::testing::ValuesIn(kConversions),
                         [](const ::testing::TestParamInfo<ConversionCase>& param) { return param.param.name; });

TEST_F(RunTranscodeTest, LetterboxBandsTakeThePadColourAndThePictureKeepsItsShape) {
    // The 16:9 clip scaled to 160x90 between 30 px of bands (16 top, 14
    // bottom): the bands are black (Y 16), the picture between them is the
    // bars, and square pixels stay square, so the 160x120 frame shows 4:3.
    const RunOutcome run =
        Convert("-an -vcodec mpeg4 -qscale 2 -s 160x90 -padtop 16 -padbottom 14", "lb.avi", Clips().wide_mp4);
    ASSERT_EQ(run.result, 0) << run.errors;
    const Picture picture = DecodePicture(Path("lb.avi"));
    ASSERT_EQ(picture.width, 160);
    ASSERT_EQ(picture.height, 120);
    for (int x = 4; x < 160; x += 20) {
        EXPECT_NEAR(picture.At(x, 4), 16, 4) << "top band at x=" << x;
        EXPECT_NEAR(picture.At(x, 115), 16, 4) << "bottom band at x=" << x;
    }
    // The first bar is white: bright inside the picture.
    EXPECT_GT(picture.At(4, 60), 150);
    const ProbeResult probed = Probe(Path("lb.avi"));
    const StreamInfo* video = probed.Find(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(av_cmp_q(video->sample_aspect, AVRational{1, 1}), 0)
        << video->sample_aspect.num << ":" << video->sample_aspect.den;
}

struct AspectCase {
    const char* name;
    bool wide_source;  // the 16:9 clip, else the 4:3 one
    std::string options;
    int width, height;
    AVRational sample_aspect;
};

void PrintTo(const AspectCase& c, std::ostream* out) { *out << c.name; }

// The 16:9 clip has square pixels (192x108), the 4:3 clip too (160x120).
const AspectCase kAspects[] = {
    {"LetterboxKeepsSquarePixels", true, "-s 320x180 -padtop 30 -padbottom 30", 320, 240, {1, 1}},
    {"PillarboxKeepsSquarePixels", false, "-s 144x108 -padleft 24 -padright 24", 192, 108, {1, 1}},
    {"StretchedPictureShowsTheSourceShape", true, "-s 160x120", 160, 120, {4, 3}},
    {"CropKeepsTheKeptPartsShape", true, "-croptop 12 -cropbottom 12", 192, 84, {1, 1}},
    {"CropAndScaleKeepTheKeptPartsShape", false, "-croptop 30 -cropbottom 30 -s 160x60", 160, 60, {1, 1}},
    {"ExplicitAspectIsTheWholeFrames", true, "-s 320x180 -padtop 30 -padbottom 30 -aspect 16:9", 320, 240, {4, 3}},
};

class AspectTable : public RunTranscodeTest, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(AspectTable, SampleAspectOfTheOutput) {
    const AspectCase& c = GetParam();
    const RunOutcome run =
        Convert("-an -vcodec mpeg4 -t 0.2 " + c.options, "aspect.avi", c.wide_source ? Clips().wide_mp4 : Clips().pal_mp4);
    ASSERT_EQ(run.result, 0) << run.errors;
    const ProbeResult probed = Probe(Path("aspect.avi"));
    const StreamInfo* video = probed.Find(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->width, c.width);
    EXPECT_EQ(video->height, c.height);
    EXPECT_EQ(av_cmp_q(video->sample_aspect, c.sample_aspect), 0)
        << video->sample_aspect.num << ":" << video->sample_aspect.den;
}

INSTANTIATE_TEST_SUITE_P(Pictures, AspectTable, ::testing::ValuesIn(kAspects),
                         [](const ::testing::TestParamInfo<AspectCase>& param) { return param.param.name; });

TEST_F(RunTranscodeTest, DeinterlacingKeepsEveryPictureInItsPlace) {
    // Lossless pictures in and out: the deinterlacer keeps the top field's
    // rows of each picture as they are and rebuilds the others, so the even
    // rows of output picture k are those of input picture k (the bars move
    // between pictures), for every picture up to the last.
    ClipSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.seconds = 0.4;
    spec.video_codec = "rawvideo";
    spec.pixel_format = "yuv420p";
    spec.audio_codec.clear();
    ASSERT_TRUE(GenerateClip(Path("interlaced.nut"), spec));
    const RunOutcome run = Convert("-an -deinterlace -vcodec rawvideo", "deinterlaced.nut", Path("interlaced.nut"));
    ASSERT_EQ(run.result, 0) << run.errors;
    const std::vector<Picture> in = DecodePictures(Path("interlaced.nut"));
    const std::vector<Picture> out = DecodePictures(Path("deinterlaced.nut"));
    ASSERT_EQ(in.size(), 10u);
    ASSERT_EQ(out.size(), in.size());
    for (size_t k = 0; k < in.size(); ++k) {
        for (int y = 0; y < 48; y += 2) {
            for (int x = 0; x < 64; ++x) {
                ASSERT_EQ(out[k].At(x, y), in[k].At(x, y)) << "picture " << k << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(RunTranscodeTest, DiscTargetsCarryTheEncodersBufferModel) {
    // MPEG program streams write the video buffer size that DVD, SVCD and
    // VCD players rely on; without the encoder's buffer model the muxer
    // warns and guesses one.
    for (const char* target : {"pal-vcd", "ntsc-vcd", "pal-svcd", "ntsc-svcd", "pal-dvd", "ntsc-dvd"}) {
        LibraryLogCapture log;
        const RunOutcome run = Convert(std::string("-target ") + target + " -t 0.2", "disc.mpg");
        ASSERT_EQ(run.result, 0) << target << run.errors;
        EXPECT_EQ(log.Text().find("VBV buffer size not set"), std::string::npos) << target << ": " << log.Text();
        EXPECT_NE(Probe(Path("disc.mpg")).Find(AVMEDIA_TYPE_VIDEO), nullptr) << target;
    }
}

TEST_F(RunTranscodeTest, ShortestEndsTheJobWithTheShortestInput) {
    // Video from the 2 s clip, audio from the 1 s tone: the job ends when the
    // tone does, as finished (the encoder's piece loop then stops). The video
    // decoder's 16 threads hold pictures read past the tone's end.
    ParseOutcome parsed = PrepareText("vidmill -y -threads 16 -i \"" + Clips().pal_mp4 + "\" -i \"" + Clips().audio_wav +
                                      "\" -map 0:0 -map 1:0 -shortest -vcodec mpeg4 -acodec pcm_s16le " +
                                      Out("shortest.avi"));
    ASSERT_EQ(parsed.result, 0) << parsed.errors;
    ctx_ = std::move(parsed.ctx);
    const RunOutcome run = RunPiece(*ctx_, host_);
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_EQ(ctx_->input_finished, 1);
    const ProbeResult probed = Probe(Path("shortest.avi"));
    const StreamInfo* video = probed.Find(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(video, nullptr);
    EXPECT_LT(video->duration, 1.5);
}

TEST_F(RunTranscodeTest, VolumeScalesTheSamplesAndClampsThem) {
    // The setting is 256 + 2 x the value: 0 keeps the level, -64 halves it,
    // -128 silences and 1920 makes it sixteen times louder.
    ASSERT_EQ(Convert("-vn 1 -acodec pcm_s16le -vol 0", "v0.wav").result, 0);
    ASSERT_EQ(Convert("-vn 1 -acodec pcm_s16le -vol -64", "half.wav").result, 0);
    ASSERT_EQ(Convert("-vn 1 -acodec pcm_s16le -vol -128", "mute.wav").result, 0);
    ASSERT_EQ(Convert("-vn 1 -acodec pcm_s16le -vol 1920", "loud.wav").result, 0);
    const double full = AudioLevel(Path("v0.wav"));
    ASSERT_GT(full, 0.05);
    EXPECT_NEAR(AudioLevel(Path("half.wav")) / full, 0.5, 0.03);
    EXPECT_LT(AudioLevel(Path("mute.wav")), 1e-4);
    // Saturated: clamped, not wrapped around.
    const double loud = AudioLevel(Path("loud.wav"));
    EXPECT_GT(loud, 0.8);
    EXPECT_LE(loud, 1.0);
}

TEST_F(RunTranscodeTest, VolumeWithAudioCopyAbortsButTheDefaultVolumeCopies) {
    const RunOutcome refused = Convert("-vn 1 -acodec copy -vol 128", "copy.mka");
    EXPECT_TRUE(refused.aborted);
    EXPECT_NE(refused.errors.find("-acodec copy and -vol are incompatible (frames are not decoded)\n"),
              std::string::npos);
    EXPECT_TRUE(ctx_->output_files.empty());  // released by the abort

    const RunOutcome copied = Convert("-vn 1 -acodec copy -vol 0", "copy2.mka");
    EXPECT_EQ(copied.result, 0) << copied.errors;
    EXPECT_FALSE(copied.aborted);
}

struct RangeCase {
    const char* name;
    std::string before_input;  // options given before -i
    std::string options;
    std::string output;
    bool exact_audio;  // PCM: exactly the samples asked for
};

void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

// The 2 s 16:9 clip has a single key frame, so a seek lands at its start and
// everything before the start point has to be decoded and dropped.
const RangeCase kRanges[] = {
    {"SeekBeforeInput", "-ss 0.5", "-t 1 -acodec pcm_s16le", "seek.avi", true},
    {"StartAfterInput", "", "-ss 0.5 -t 1 -acodec pcm_s16le", "start.avi", true},
    {"TimeLimitOnly", "", "-t 1 -acodec pcm_s16le", "limit.avi", true},
    {"SeekBeforeInputMp3InAvi", "-ss 0.5", "-t 1 -acodec libmp3lame", "seek-mp3.avi", false},
    {"SeekBeforeInputAacInMkv", "-ss 0.5", "-t 1 -acodec aac", "seek-aac.mkv", false},
    {"StartAfterInputAacInMp4", "", "-ss 0.5 -t 1 -acodec aac", "start-aac.mp4", false},
};

class TimeRangeTable : public RunTranscodeTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(TimeRangeTable, StreamsStartTogetherAtZeroAndHoldTheRange) {
    const RangeCase& c = GetParam();
    ParseOutcome parsed = PrepareText("vidmill -y " + c.before_input + " -i \"" + Clips().wide_mp4 +
                                      "\" -vcodec mpeg4 " + c.options + " " + Out(c.output));
    ASSERT_EQ(parsed.result, 0) << parsed.errors;
    const RunOutcome run = RunPiece(*parsed.ctx, host_);
    ASSERT_EQ(run.result, 0) << run.errors;
    const ProbeResult probe = Probe(Path(c.output));
    const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
    const StreamInfo* audio = probe.Find(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(video->packets, 25);
    EXPECT_NEAR(video->start, 0.0, 0.001);
    EXPECT_NEAR(video->duration, 1.0, 0.001);
    EXPECT_NEAR(audio->start, 0.0, 0.001);
    if (c.exact_audio) {
        EXPECT_NEAR(audio->duration, 1.0, 0.001);
    } else {
        ExpectAudioLasts(*audio, 1.0);
    }
    // The pictures are those from 0.5 s on (or 0 s): the bars move 2 pixels
    // per picture, so the first picture tells where the output starts.
    const double from = c.before_input.empty() && c.options.find("-ss") == std::string::npos ? 0.0 : 0.5;
    const Picture first = DecodePicture(Path(c.output));
    const Picture expected = DecodePicture(Clips().wide_mp4, from);
    ASSERT_EQ(first.width, expected.width);
    int differing = 0;
    for (int x = 0; x < first.width; ++x) {
        differing += std::abs(first.At(x, 50) - expected.At(x, 50)) > 40 ? 1 : 0;
    }
    EXPECT_LT(differing, first.width / 20) << "the first picture is not the one at " << from << " s";
}

INSTANTIATE_TEST_SUITE_P(Ranges, TimeRangeTable, ::testing::ValuesIn(kRanges),
                         [](const ::testing::TestParamInfo<RangeCase>& param) { return param.param.name; });

TEST_F(RunTranscodeTest, StreamCopyAfterStartTimeBeginsAtAKeyFrame) {
    // MPEG-4 of the clip has a key frame every 12 pictures: the copy starts at one.
    ASSERT_EQ(Convert("-ss 0.5 -vcodec copy -an", "copy.mkv").result, 0);
    const ProbeResult probe = Probe(Path("copy.mkv"));
    ASSERT_TRUE(probe.opened);
    EXPECT_LE(probe.Find(AVMEDIA_TYPE_VIDEO)->packets, 38);
    EXPECT_GT(DecodePicture(Path("copy.mkv")).width, 0);  // the first packet decodes
}

TEST_F(RunTranscodeTest, TwoPassWritesAndReadsItsLogFile) {
    const std::string prefix = Path("stats");
    ASSERT_EQ(Convert("-an -vcodec mpeg4 -b 200 -pass 1 -passlogfile \"" + prefix + "\"", "p1.avi").result, 0);
    const std::string log = prefix + "-0.log";
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_GT(std::filesystem::file_size(log), 100u);
    const RunOutcome second = Convert("-an -vcodec mpeg4 -b 200 -pass 2 -passlogfile \"" + prefix + "\"", "p2.avi");
    ASSERT_EQ(second.result, 0) << second.errors;
    EXPECT_EQ(Probe(Path("p2.avi")).Find(AVMEDIA_TYPE_VIDEO)->packets, 50);

    // Pass 2 without the pass-1 log aborts with the system's reason.
    const RunOutcome missing = Convert("-an -vcodec mpeg4 -pass 2 -passlogfile \"" + Path("none") + "\"", "p3.avi");
    EXPECT_TRUE(missing.aborted);
    EXPECT_NE(missing.errors.find("Cannot read log file '" + Path("none") + "-0.log' for pass-2 encoding: "),
              std::string::npos);
}

// The refusal carries the encoder's own reason, as the library logs it under
// the programs' log callback.
TEST_F(RunTranscodeTest, EncoderThatCannotOpenRefusesAfterTheMappingWithItsReason) {
    av::InitAvLibraries();
    // MP3 has no 1000 Hz rate: the encoder refuses to open.
    const RunOutcome run = Convert("-vn 1 -acodec libmp3lame -ar 1000", "bad.mp3");
    EXPECT_EQ(run.result, -22);
    EXPECT_FALSE(run.aborted);
    const size_t mapping = run.errors.find("Stream mapping:\n  Stream #0.1 -> #0.0\n");
    const size_t refusal = run.errors.find(
        "Error while opening codec for output stream #0.0: Specified sample rate 1000 is not supported\n");
    ASSERT_NE(mapping, std::string::npos) << run.errors;
    ASSERT_NE(refusal, std::string::npos) << run.errors;
    EXPECT_LT(mapping, refusal);

    // A message of several lines stays on the refusal's line.
    const RunOutcome h263 = Convert("-an -vcodec h263 -s 200x100", "bad.3gp");
    EXPECT_NE(h263.errors.find("#0.0: The specified picture size of 200x100 is not valid for the H.263 codec. Valid "
                               "sizes are 128x96, 176x144, 352x288, 704x576, and 1408x1152. Try H.263+.\n"),
              std::string::npos)
        << h263.errors;
}

TEST_F(RunTranscodeTest, StreamMapChecksAbortBeforeAnyCodecOpens) {
    const RunOutcome count = Convert("-map 0:0 -vcodec mpeg4 -acodec aac", "m1.mkv");
    EXPECT_TRUE(count.aborted);
    EXPECT_NE(count.errors.find("Number of stream maps must match number of output streams\n"), std::string::npos);
    const RunOutcome missing = Convert("-map 0:0 -map 0:7 -vcodec mpeg4 -acodec aac", "m2.mkv");
    EXPECT_TRUE(missing.aborted);
    EXPECT_NE(missing.errors.find("Could not find input stream #0.7\n"), std::string::npos);
    const RunOutcome mismatch = Convert("-map 0:1 -map 0:0 -vcodec mpeg4 -acodec aac", "m3.mkv");
    EXPECT_TRUE(mismatch.aborted);
    EXPECT_NE(mismatch.errors.find("Codec type mismatch for mapping #0.1 -> #0.0\n"), std::string::npos);
}

TEST_F(RunTranscodeTest, SubtitleOverlayDrawsOnEveryPictureThroughTheHost) {
    ParseOutcome parsed = Prepare("-an -vcodec mpeg4 -qscale 2", "sub.avi");
    ASSERT_EQ(parsed.result, 0);
    parsed.ctx->subtitle_overlay = 1;
    ASSERT_EQ(RunPiece(*parsed.ctx, host_).result, 0);
    ASSERT_EQ(host_.subtitle_times.size(), 50u);
    EXPECT_EQ(host_.subtitle_times.front(), 0);
    EXPECT_EQ(host_.subtitle_times.back(), 1960);
    // The last bar is dark, but the drawn square in its corner is white.
    const Picture picture = DecodePicture(Path("sub.avi"));
    EXPECT_GT(picture.At(4, 4), 200);
}

TEST_F(RunTranscodeTest, VideoStatisticsGetOneLinePerEncodedPicture) {
    const std::string stats = Path("vstats.log");
    ASSERT_EQ(Convert("-an -vcodec mpeg4 -vstats_file \"" + stats + "\"", "vs.avi").result, 0);
    std::ifstream in(stats);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        EXPECT_EQ(line.rfind("frame= ", 0), 0u) << line;
        EXPECT_NE(line.find(" type= "), std::string::npos) << line;
        ++lines;
    }
    EXPECT_EQ(lines, 50);
}

TEST_F(RunTranscodeTest, SubtitlesOfASecondInputAreEncodedWithTheirTimes) {
    const std::string srt = Path("cues.srt");
    std::ofstream(srt) << "1\n00:00:00,200 --> 00:00:00,900\nFirst cue\n\n"
                          "2\n00:00:01,000 --> 00:00:01,800\nSecond cue\n\n";
    ParseOutcome parsed = PrepareText("vidmill -y -i \"" + Clips().pal_mp4 + "\" -i \"" + srt +
                                      "\" -vcodec mpeg4 -acodec aac -scodec srt " + Out("subs.mkv"));
    ASSERT_EQ(parsed.result, 0) << parsed.errors;
    const RunOutcome run = RunPiece(*parsed.ctx, host_);
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_NE(run.errors.find("  Stream #1.0 -> #0.2\n"), std::string::npos) << run.errors;
    const ProbeResult probe = Probe(Path("subs.mkv"));
    ASSERT_TRUE(probe.opened);
    const StreamInfo* subtitles = probe.Find(AVMEDIA_TYPE_SUBTITLE);
    ASSERT_NE(subtitles, nullptr);
    EXPECT_EQ(subtitles->codec, "subrip");
    EXPECT_EQ(subtitles->packets, 2);
    EXPECT_NEAR(subtitles->duration, 1.6, 0.05);  // from the first cue to the end of the last
    EXPECT_EQ(probe.Find(AVMEDIA_TYPE_VIDEO)->packets, 50);
}

TEST_F(RunTranscodeTest, CleanupTwiceReleasesNothingTwice) {
    ParseOutcome parsed = Prepare("-vcodec mpeg4 -acodec aac", "twice.mkv");
    ASSERT_EQ(parsed.result, 0);
    ASSERT_EQ(RunPiece(*parsed.ctx, host_).result, 0);
    CleanupTranscode(*parsed.ctx, host_, false);
    CleanupTranscode(*parsed.ctx, host_, false);
    EXPECT_TRUE(parsed.ctx->input_files.empty());
    EXPECT_EQ(host_.state, 0);
    EXPECT_TRUE(Probe(Path("twice.mkv")).opened);
}

}  // namespace
}  // namespace vidmill::test
