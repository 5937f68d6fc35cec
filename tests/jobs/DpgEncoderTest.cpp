/*
 * Checks DPG output at two levels: the header encoder and the option reader are called directly,
 * then whole jobs run through a registry whose factory builds a recording encoder for the DPG
 * kind. A finished container is read back as bytes, its fields are taken out by Read32 and Read16,
 * and its streams are cut at the offsets found there and probed as separate files. The recorder
 * collects progress while a job converts and is read after Convert has returned.
 */
#include "JobTestSupport.h"

#include "jobs/DpgEncoder.h"
#include "jobs/DpgFile.h"
#include "jobs/EncoderRegistry.h"

#include <filesystem>
#include <mutex>
#include <vector>

namespace vidmill::test {
namespace {

// The expected values below repeat these numbers: 24 in the rate field and the frame counts, 32000
// as the sample rate, 256 by 192 as the picture size. A change here has to be carried into them.
const std::string kDpgOptions = "-vcodec mpeg1video -r 24 -ar 32000 -s 256x192 -b 320 -acodec mp2 -ab 112 -ac 2 ";

// Builds the value from the last of the four bytes down, so the first byte in the file ends up
// lowest: 04 03 02 01 gives 0x01020304. The range is not checked, so the job tests assert 36
// bytes, the header's length, before they read.
uint32_t Read32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // Where char is signed, a byte of 0x80 or more would be negative without the inner cast,
        // and its sign bits would overwrite the bytes already gathered.
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

uint16_t Read16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

TEST(DpgFile, HeaderLayoutAndOptionNumbers) {
    DpgHeader header;
    header.frames = 0x01020304;
    header.frameRate = 20;
    header.sampleRate = 32000;
    header.audioSize = 1000;
    header.videoSize = 5000;
    const auto bytes = EncodeDpgHeader(header);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.substr(0, 4), "DPG0");
    EXPECT_EQ(Read32(text, 4), 0x01020304u);
    EXPECT_EQ(Read16(text, 8), 20);
    EXPECT_EQ(Read16(text, 10), 0);
    EXPECT_EQ(Read32(text, 12), 32000u);
    EXPECT_EQ(Read32(text, 16), 0u);
    EXPECT_EQ(Read32(text, 20), 36u);
    EXPECT_EQ(Read32(text, 24), 1000u);
    // The test sets sizes but no offsets: the video begins after 36 header bytes and 1000 audio
    // bytes.
    EXPECT_EQ(Read32(text, 28), 1036u);
    EXPECT_EQ(Read32(text, 32), 5000u);

    EXPECT_EQ(IntegerAfter(kDpgOptions, "-r "), 24);
    EXPECT_EQ(IntegerAfter(kDpgOptions, "-ar "), 32000);
    // A fraction is cut off, not rounded: 29.97 reads as 29. An option that is absent reads as 0,
    // and -ab is not taken for -ar.
    EXPECT_EQ(IntegerAfter("-vcodec mpeg1video -r 29.97 ", "-r "), 29);
    EXPECT_EQ(IntegerAfter("-vcodec mpeg1video -ab 96 ", "-ar "), 0);
}

// Records every progress value the transcoder reports, as the job maps it.
class RecordingDpgEncoder : public CFFMpegDpgEncoder {
public:
    std::vector<float> Values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }

protected:
    // Passes the base class's result on unchanged, so recording does not alter the progress the
    // job shows. The method is const, hence the mutable members.
    float ScaleProgress(float percent) const override {
        const float value = CFFMpegDpgEncoder::ScaleProgress(percent);
        std::lock_guard lock(mutex_);
        values_.push_back(value);
        return value;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<float> values_;
};

class DpgEncoderTest : public JobTest {
protected:
    CEncoder& Convert(const EncoderJob& job) { return ConvertJob(registry_, job); }
    // True when the output's folder holds no work or partial file (hidden names).
    static bool NoTemporaries(const std::string& output) {
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(output).parent_path())) {
            if (entry.path().filename().string().starts_with('.')) {
                return false;
            }
        }
        return true;
    }

    // The lambda runs on CreateEncoder, after the fixture is built, so the nullptr initialiser of
    // recorder_ below cannot wipe out the pointer stored here.
    EncoderRegistry registry_{[this](EncoderKind kind) -> std::unique_ptr<CEncoder> {
        if (kind != EncoderKind::kDpg) {
            return MakeEncoder(kind);
        }
        auto encoder = std::make_unique<RecordingDpgEncoder>();
        recorder_ = encoder.get();
        return encoder;
    }};
    // Borrowed: the registry owns the encoder, so this is valid until that job is removed. A
    // second DPG job would make it point to the newer encoder.
    RecordingDpgEncoder* recorder_ = nullptr;
};

// The container holds the header, then the audio and the video passes' streams at the
// offsets the header gives; the streams decode as the options asked. The user's files
// with the names the work files once had are left alone.
TEST_F(DpgEncoderTest, HeaderFieldsAndOffsetsDescribeTheStreams) {
    const std::string output = Path("clip.dpg");
    WriteFileBytes(output + ".mp2", "the user's sound");
    WriteFileBytes(output + ".yuv", "the user's pictures");
    const CEncoder& encoder = Convert(MakeJob(Clips().clip, output, kDpgOptions));
    EXPECT_EQ(encoder.State(), kEncoderCompleted);
    EXPECT_EQ(encoder.GetProgress(), kProgressCompleted);
    EXPECT_TRUE(NoTemporaries(output));
    EXPECT_EQ(ReadFileBytes(output + ".mp2"), "the user's sound");
    EXPECT_EQ(ReadFileBytes(output + ".yuv"), "the user's pictures");

    const std::string bytes = ReadFileBytes(output);
    ASSERT_GE(bytes.size(), 36u);
    EXPECT_EQ(bytes.substr(0, 4), "DPG0");
    EXPECT_EQ(Read16(bytes, 8), 24);
    EXPECT_EQ(Read16(bytes, 10), 0);
    EXPECT_EQ(Read32(bytes, 12), 32000u);
    EXPECT_EQ(Read32(bytes, 16), 0u);
    const uint32_t audio_offset = Read32(bytes, 20);
    const uint32_t audio_size = Read32(bytes, 24);
    const uint32_t video_offset = Read32(bytes, 28);
    const uint32_t video_size = Read32(bytes, 32);
    EXPECT_EQ(audio_offset, 36u);
    EXPECT_GT(audio_size, 0u);
    EXPECT_EQ(video_offset, 36u + audio_size);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(video_offset) + video_size);

    WriteFileBytes(dir_ / "audio.mp2", bytes.substr(audio_offset, audio_size));
    WriteFileBytes(dir_ / "video.m1v", bytes.substr(video_offset, video_size));
    const ProbeResult audio = Probe(Path("audio.mp2"));
    ASSERT_TRUE(audio.opened);
    ASSERT_EQ(audio.streams.size(), 1u);
    EXPECT_EQ(audio.streams[0].codec, "mp2");
    EXPECT_EQ(audio.streams[0].sample_rate, 32000);
    EXPECT_NEAR(audio.streams[0].duration, 2.5, 0.1);
    const ProbeResult video = Probe(Path("video.m1v"));
    ASSERT_TRUE(video.opened);
    ASSERT_EQ(video.streams.size(), 1u);
    EXPECT_EQ(video.streams[0].codec, "mpeg1video");
    EXPECT_EQ(video.streams[0].width, 256);
    EXPECT_EQ(video.streams[0].height, 192);
    // The frame count must equal the packets really in the stream; 2.5 s at 24 frames a second is
    // 60, give or take one.
    EXPECT_EQ(Read32(bytes, 4), static_cast<uint32_t>(video.streams[0].packets));
    EXPECT_NEAR(static_cast<double>(Read32(bytes, 4)), 2.5 * 24, 1.0);
}

TEST_F(DpgEncoderTest, SourceWithoutAudioHasAnEmptyAudioPart) {
    const std::string output = Path("silent.dpg");
    const CEncoder& encoder = Convert(MakeJob(Clips().silent, output, kDpgOptions));
    EXPECT_EQ(encoder.State(), kEncoderCompleted);
    EXPECT_TRUE(NoTemporaries(output));
    const std::string bytes = ReadFileBytes(output);
    ASSERT_GE(bytes.size(), 36u);
    EXPECT_EQ(Read32(bytes, 20), 36u);
    EXPECT_EQ(Read32(bytes, 24), 0u);
    // With an audio size of 0 the video moves up to directly behind the header.
    EXPECT_EQ(Read32(bytes, 28), 36u);
    EXPECT_EQ(bytes.size(), 36u + Read32(bytes, 32));
    EXPECT_NEAR(static_cast<double>(Read32(bytes, 4)), 2.0 * 24, 1.0);
}

// The audio pass reports 0 to 44.55, the video pass starts at 45 and stays below 99.
TEST_F(DpgEncoderTest, ProgressMapsTheTwoPasses) {
    const CEncoder& encoder = Convert(MakeJob(Clips().clip, Path("progress.dpg"), kDpgOptions));
    EXPECT_EQ(encoder.State(), kEncoderCompleted);
    ASSERT_NE(recorder_, nullptr);
    const std::vector<float> values = recorder_->Values();
    size_t video_start = 0;
    // Skips the audio pass's values; the first one above 44.55 opens the video pass. The two
    // assertions after the loop make sure that both passes reported something, without which the
    // indexing below would leave the vector.
    while (video_start < values.size() && values[video_start] <= 44.55f) {
        ++video_start;
    }
    ASSERT_GT(video_start, 0u);
    ASSERT_LT(video_start, values.size());
    EXPECT_GT(values[video_start - 1], 40.0f);  // the audio pass got near its end
    EXPECT_EQ(values[video_start], 45.0f);
    for (size_t i = video_start; i < values.size(); ++i) {
        EXPECT_GE(values[i], 45.0f);
        EXPECT_LE(values[i], 98.96f);
    }
}

// A container that cannot be put in place (a folder has its name) ends the job without
// completing; the work files go, the folder stays.
TEST_F(DpgEncoderTest, OutputThatCannotBeWrittenEndsTheJob) {
    const std::string output = Path("folder.dpg");
    std::filesystem::create_directory(output);
    const int id = registry_.CreateEncoder(MakeJob(Clips().clip, output, kDpgOptions));
    const CEncoder& encoder = *registry_.FindEncoder(id);
    ASSERT_TRUE(WaitForEnd(encoder));
    EXPECT_EQ(encoder.State(), kEncoderEnded);
    EXPECT_EQ(encoder.GetProgress(), kProgressNotCompleted);
    EXPECT_NE(log_.OfProcess().find("Cannot save \"" + output + "\": a file of that name exists and is not replaced"),
              std::string::npos)
        << log_.OfProcess();
    EXPECT_TRUE(NoTemporaries(output));
    EXPECT_TRUE(std::filesystem::is_directory(output));
}

TEST_F(DpgEncoderTest, StopDuringTheVideoPassLeavesNoTemporaryFiles) {
    Slowly slowly;  // so that the stop lands inside the video pass
    const std::string output = Path("stopped.dpg");
    CEncoder& encoder = StartJob(registry_, MakeJob(Clips().clip, output, kDpgOptions));
    // At 50 the job is past 45, where the video pass starts; the check against 98 shows that it
    // was not yet near its end before the stop.
    ASSERT_TRUE(WaitForProgress(encoder, 50.0f));
    EXPECT_LT(encoder.GetProgress(), 98.0f);
    encoder.Stop();
    // No wait comes between Stop and these checks: the job must have ended and its work files be
    // gone when Stop returns.
    EXPECT_EQ(encoder.State(), kEncoderStopped);
    EXPECT_EQ(encoder.GetProgress(), kProgressNotCompleted);
    EXPECT_TRUE(NoTemporaries(output));
    EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
}  // namespace vidmill::test
