#include "ConversionSupport.h"
#include "GenerateClip.h"
#include "av/Handles.h"

#include <filesystem>

// Damaged and unusual inputs end in a message and a failed or shortened
// piece, never a crash, a hang or a leak (the suite also runs under
// AddressSanitizer).
namespace vidmill::test {
namespace {

class BadInputTest : public TranscoderTest {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::string Clip(const std::string& name, const ClipSpec& spec) {
        const std::string path = Path(name);
        EXPECT_TRUE(GenerateClip(path, spec));
        return path;
    }

    // Parses and runs; returns the parse result when it refused.
    RunOutcome Convert(const std::string& input, const std::string& options, const std::string& output) {
        ParseOutcome parsed = Prepare(options, output, input);
        if (parsed.result != 0) {
            return RunOutcome{parsed.result, false, parsed.errors};
        }
        ctx_ = std::move(parsed.ctx);
        return RunPiece(*ctx_, host_);
    }

    std::unique_ptr<TranscodeContext> ctx_;
    TestHost host_;
};

// Copies the clip's streams into an MP4 whose sound steps back at one packet, as at the
// join of a looped recording: that packet lasts one sample by its timestamps, the next
// starts one sample later, while its decoder still gives a whole frame of 1024.
bool WriteSoundThatStepsBack(const std::string& from, const std::string& to) {
    AVFormatContext* raw_in = nullptr;
    if (avformat_open_input(&raw_in, from.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    av::InputFormatPtr in(raw_in);
    AVFormatContext* raw_out = nullptr;
    if (avformat_find_stream_info(in.get(), nullptr) < 0 ||
        avformat_alloc_output_context2(&raw_out, nullptr, "mp4", to.c_str()) < 0) {
        return false;
    }
    av::OutputFormatPtr out(raw_out);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(out.get(), nullptr);
        if (stream == nullptr || avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar) < 0) {
            return false;
        }
        stream->codecpar->codec_tag = 0;
        stream->time_base = in->streams[i]->time_base;
    }
    if (avio_open(&out->pb, to.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out.get(), nullptr) < 0) {
        return false;
    }
    av::PacketPtr packet = av::MakePacket();
    int sounds = 0;
    int64_t back = 0;  // how far the sound's times have stepped back, in its time base
    while (av_read_frame(in.get(), packet.get()) >= 0) {
        const AVStream* source = in->streams[packet->stream_index];
        if (source->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            packet->pts -= back;
            packet->dts -= back;
            if (++sounds == 40) {
                const int64_t one = av_rescale_q(1, AVRational{1, source->codecpar->sample_rate}, source->time_base);
                back = packet->duration - one;
                packet->duration = one;
            }
        }
        av_packet_rescale_ts(packet.get(), source->time_base, out->streams[packet->stream_index]->time_base);
        if (av_interleaved_write_frame(out.get(), packet.get()) < 0) {
            return false;
        }
    }
    return av_write_trailer(out.get()) >= 0 && sounds > 40;
}

TEST_F(BadInputTest, SoundThatStepsBackStillConverts) {
    // The sound's encoder is handed samples a little earlier than the last ones once:
    // its packets would come to the muxer no later than the ones before them, which
    // AVI refuses (every MP3 frame has a slot of its own there).
    const std::string source = Path("looped.mp4");
    ASSERT_TRUE(WriteSoundThatStepsBack(Clips().pal_mp4, source));
    const RunOutcome run = Convert(source, "-vcodec mpeg4 -acodec libmp3lame -ab 64", "looped.avi");
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_FALSE(run.aborted) << run.errors;
    const ProbeResult probe = Probe(Path("looped.avi"));
    ASSERT_TRUE(probe.opened);
    ASSERT_NE(probe.Find(AVMEDIA_TYPE_AUDIO), nullptr);
    EXPECT_NEAR(probe.Find(AVMEDIA_TYPE_AUDIO)->duration, 2.0, 0.1);
    EXPECT_EQ(probe.Find(AVMEDIA_TYPE_VIDEO)->packets, 50);
}

TEST_F(BadInputTest, TruncatedFileGivesAShortenedOutput) {
    ClipSpec spec;
    spec.format = "mpegts";
    const std::string whole = Clip("whole.ts", spec);
    std::string bytes = ReadFileBytes(whole);
    bytes.resize(bytes.size() / 2 + 77);  // cut in the middle of a packet
    WriteFileBytes(Path("cut.ts"), bytes);
    const RunOutcome run = Convert(Path("cut.ts"), "-vcodec mpeg4 -acodec libmp3lame", "cut.avi");
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_FALSE(run.aborted);
    const ProbeResult probe = Probe(Path("cut.avi"));
    ASSERT_TRUE(probe.opened);
    const int64_t frames = probe.Find(AVMEDIA_TYPE_VIDEO)->packets;
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 45);
}

TEST_F(BadInputTest, GarbageInTheMiddleIsSkipped) {
    ClipSpec spec;
    spec.format = "mpegts";
    spec.seconds = 3.0;
    const std::string whole = Clip("whole.ts", spec);
    std::string bytes = ReadFileBytes(whole);
    uint32_t noise = 12345;
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 20000 && i < bytes.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(noise >> 24);
    }
    WriteFileBytes(Path("noisy.ts"), bytes);
    const RunOutcome run = Convert(Path("noisy.ts"), "-vcodec mpeg4 -acodec libmp3lame", "noisy.avi");
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_FALSE(run.aborted);
    const ProbeResult probe = Probe(Path("noisy.avi"));
    ASSERT_TRUE(probe.opened);
    EXPECT_GT(probe.Find(AVMEDIA_TYPE_VIDEO)->packets, 40);
}

TEST_F(BadInputTest, ZeroDurationInputIsRefusedAsAnInput) {
    // A Matroska file with its header and no picture or sound: the library
    // cannot open it, so the conversion is refused (not its arguments).
    ClipSpec spec;
    spec.seconds = 0.0;
    spec.format = "matroska";
    const std::string empty = Clip("empty.mkv", spec);
    const RunOutcome run = Convert(empty, "-vcodec mpeg4 -acodec libmp3lame", "empty.avi");
    EXPECT_EQ(run.result, kRefusedFiles);
    EXPECT_FALSE(run.aborted);
    EXPECT_NE(run.errors.find(empty + ": Error while opening file\n"), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(Path("empty.avi")));
}

TEST_F(BadInputTest, FrameSizeChangeMidStreamKeepsTheOutputSize) {
    // Two MPEG-TS clips of different sizes, one after the other in one file.
    ClipSpec small;
    small.format = "mpegts";
    small.seconds = 1.0;
    small.audio_codec.clear();
    ClipSpec large = small;
    large.width = 240;
    large.height = 176;
    std::string bytes = ReadFileBytes(Clip("a.ts", small));
    const std::string second = ReadFileBytes(Clip("b.ts", large));
    bytes += second;
    WriteFileBytes(Path("joined.ts"), bytes);

    const RunOutcome run = Convert(Path("joined.ts"), "-vcodec mpeg4 -cropleft 8 -cropright 8", "joined.avi");
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_FALSE(run.aborted);
    EXPECT_NE(run.errors.find("Input Stream #0.0 frame size changed to 240x176, yuv420p\n"), std::string::npos)
        << run.errors;
    const ProbeResult probe = Probe(Path("joined.avi"));
    ASSERT_TRUE(probe.opened);
    const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(video->width, 144);
    EXPECT_EQ(video->height, 120);
    EXPECT_GT(video->packets, 40);
}

TEST_F(BadInputTest, SoundChangingMidStreamGetsANewResampler) {
    // Stereo at 44.1 kHz, then mono at 22.05 kHz, in one MPEG-TS stream (a
    // fuzzed file did this): the resampler set up for the first part must not
    // be handed the second part's samples (it read a channel that is not
    // there, and took the mono samples for stereo ones at the wrong rate).
    ClipSpec stereo;
    stereo.format = "mpegts";
    stereo.seconds = 1.0;
    stereo.video_codec.clear();
    stereo.audio_codec = "mp2";
    ClipSpec mono = stereo;
    mono.channels = 1;
    mono.sample_rate = 22050;
    std::string bytes = ReadFileBytes(Clip("stereo.ts", stereo));
    bytes += ReadFileBytes(Clip("mono.ts", mono));
    WriteFileBytes(Path("changing.ts"), bytes);

    const RunOutcome run = Convert(Path("changing.ts"), "-acodec pcm_s16le -ac 2 -ar 44100", "changing.wav");
    ASSERT_EQ(run.result, 0) << run.errors;
    EXPECT_FALSE(run.aborted) << run.errors;
    const ProbeResult probe = Probe(Path("changing.wav"));
    ASSERT_TRUE(probe.opened);
    const StreamInfo* audio = probe.Find(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(audio, nullptr);
    EXPECT_NEAR(audio->duration, 2.0, 0.1);
}

TEST_F(BadInputTest, UnwritableOutputIsRefusedWithAMessage) {
    const RunOutcome run = Convert(Clips().pal_mp4, "-vcodec mpeg4", "missing-folder/out.avi");
    EXPECT_EQ(run.result, kRefusedFiles);
    EXPECT_NE(run.errors.find("Could not open '" + Path("missing-folder/out.avi") + "'\n"), std::string::npos)
        << run.errors;
}

}  // namespace
}  // namespace vidmill::test
