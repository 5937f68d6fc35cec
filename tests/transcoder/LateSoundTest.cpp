#include "ConversionSupport.h"
#include "GenerateClip.h"
#include "av/CodecLock.h"

#include <cmath>
#include <string>

// Recordings whose sound starts after the picture keep that delay in every
// container, also in AVI, which has no timestamps for its sound.
namespace vidmill::test {
namespace {

// Seconds from the file's start to the first sample of the decoded sound
// louder than a quarter of full scale, counting every sample decoded (a
// player of a container without timestamps plays them one after another); -1
// when there is none.
double FirstSoundTime(const std::string& path) {
    AVFormatContext* ic = nullptr;
    if (avformat_open_input(&ic, path.c_str(), nullptr, nullptr) < 0) {
        return -1.0;
    }
    av::InputFormatPtr input(ic);
    if (avformat_find_stream_info(ic, nullptr) < 0) {
        return -1.0;
    }
    const int index = av_find_best_stream(ic, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        return -1.0;
    }
    const AVStream* stream = ic->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    av::CodecContextPtr dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), stream->codecpar) < 0 ||
        av::OpenCodecContext(dec.get(), codec, nullptr) < 0) {
        return -1.0;
    }
    av::PacketPtr packet = av::MakePacket();
    av::FramePtr frame = av::MakeFrame();
    int64_t samples = 0;
    double found = -1.0;
    auto scan = [&]() {
        while (found < 0.0 && avcodec_receive_frame(dec.get(), frame.get()) >= 0) {
            for (int i = 0; i < frame->nb_samples && found < 0.0; ++i) {
                double value = 0.0;
                if (frame->format == AV_SAMPLE_FMT_FLTP) {
                    value = reinterpret_cast<const float*>(frame->extended_data[0])[i];
                } else if (frame->format == AV_SAMPLE_FMT_S16) {
                    value = reinterpret_cast<const int16_t*>(frame->extended_data[0])[i * frame->ch_layout.nb_channels] /
                            32768.0;
                } else if (frame->format == AV_SAMPLE_FMT_S16P) {
                    value = reinterpret_cast<const int16_t*>(frame->extended_data[0])[i] / 32768.0;
                }
                if (std::fabs(value) > 0.25) {
                    found = static_cast<double>(samples + i) / frame->sample_rate;
                }
            }
            samples += frame->nb_samples;
            av_frame_unref(frame.get());
        }
    };
    while (found < 0.0 && av_read_frame(ic, packet.get()) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(dec.get(), packet.get()) >= 0) {
            scan();
        }
        av_packet_unref(packet.get());
    }
    return found;
}

class LateSound : public ConversionTest {};

TEST_F(LateSound, KeepsItsDelayInEveryContainer) {
    ClipSpec spec;
    spec.seconds = 1.0;
    spec.audio_codec = "pcm_s16le";
    spec.audio_start = 1.3;
    const std::string input = Path("late.mkv");
    ASSERT_TRUE(GenerateClip(input, spec));

    struct Case {
        const char* options;
        const char* output;
    };
    const Case cases[] = {
        {"-vcodec mpeg4 -acodec libmp3lame", "late.avi"},
        {"-vcodec mpeg4 -acodec pcm_s16le", "late-pcm.avi"},
        {"-vcodec mpeg4 -acodec aac", "late.mp4"},
        {"-f matroska -vcodec mpeg4 -acodec aac", "late.mkv"},
        {"-vcodec mpeg1video -acodec mp2", "late.mpg"},
    };
    for (const Case& c : cases) {
        ParseOutcome parsed = Prepare(c.options, c.output, input);
        ASSERT_EQ(parsed.result, 0) << c.output << "\n" << parsed.errors;
        TestHost host;
        const RunOutcome run = RunPiece(*parsed.ctx, host);
        ASSERT_EQ(run.result, 0) << c.output << "\n" << run.errors;
        // Counted from the first decoded sample, the tone starts 1.3 s in, give or
        // take an encoder's frame and start-up delay.
        EXPECT_NEAR(FirstSoundTime(Path(c.output)), 1.3, 0.06) << c.output;
    }
}

// Sound 199 s and pictures 200 s into a file whose start a 0.1 s track that
// no output uses pulls back to 0. The silence before late sound begins where
// the streams used begin, not at the file's start: twelve pictures come with
// about as much sound as was read with them, not with 199 s of encoded
// silence.
TEST_F(LateSound, LeadInBeginsWhereTheStreamsUsedBegin) {
    ClipSpec spec;
    spec.seconds = 2.0;
    spec.sample_rate = 8000;
    spec.audio_codec = "pcm_s16le";
    spec.audio_start = 199.0;
    spec.early_audio_seconds = 0.1;
    for (int i = 0; i < 25; ++i) {
        spec.picture_times.push_back(200.0 + i / 25.0);
    }
    const std::string input = Path("far.mkv");
    ASSERT_TRUE(GenerateClip(input, spec));

    for (const char* output : {"far-out.mkv", "far-out.avi"}) {
        ParseOutcome parsed = Prepare("-vframes 12 -r 50 -vcodec mpeg4 -ar 8000 -ac 2 -acodec aac", output, input);
        ASSERT_EQ(parsed.result, 0) << output << "\n" << parsed.errors;
        TestHost host;
        const RunOutcome run = RunPiece(*parsed.ctx, host);
        ASSERT_EQ(run.result, 0) << output << "\n" << run.errors;
        const ProbeResult probe = Probe(Path(output));
        const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
        const StreamInfo* audio = probe.Find(AVMEDIA_TYPE_AUDIO);
        ASSERT_NE(video, nullptr) << output;
        ASSERT_NE(audio, nullptr) << output;
        EXPECT_EQ(video->packets, 12) << output;
        // The source holds 2 s of sound; at most that was read before the
        // twelfth picture ended the job.
        EXPECT_GT(audio->packets, 0) << output;
        EXPECT_LE(static_cast<double>(audio->packets) * AudioFrameSeconds(*audio), 2.5) << output;
    }
}

// Sound 100 s after the pictures gets its silence up to the sound frame
// limit only: the silence is encoded in one call, where the loop's limit
// checks do not reach.
TEST_F(LateSound, SilenceStopsAtTheSoundFrameLimit) {
    ClipSpec spec;
    spec.seconds = 1.0;
    spec.sample_rate = 8000;
    spec.audio_codec = "pcm_s16le";
    spec.audio_start = 100.0;
    const std::string input = Path("very-late.mkv");
    ASSERT_TRUE(GenerateClip(input, spec));

    ParseOutcome parsed = Prepare("-aframes 20 -vcodec mpeg4 -ar 8000 -acodec aac", "very-late-out.mkv", input);
    ASSERT_EQ(parsed.result, 0) << parsed.errors;
    TestHost host;
    const RunOutcome run = RunPiece(*parsed.ctx, host);
    ASSERT_EQ(run.result, 0) << run.errors;
    const ProbeResult probe = Probe(Path("very-late-out.mkv"));
    const StreamInfo* audio = probe.Find(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(audio, nullptr);
    // The silence goes in steps of 32768 samples (32 frames here) and the frames
    // of one decoded buffer may follow it before the loop sees the limit; 100 s
    // of silence would take 782 frames.
    EXPECT_GE(audio->packets, 20);
    EXPECT_LT(audio->packets, 60);
}

}  // namespace
}  // namespace vidmill::test
