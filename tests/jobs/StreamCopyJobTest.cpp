#include "JobTestSupport.h"

#include "catalogue/Catalogue.h"
#include "catalogue/OutputNames.h"
#include "catalogue/Parameters.h"
#include "jobs/PrepareJob.h"
#include "media/ProbeMediaInfo.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

namespace vidmill::test {
namespace {

namespace fs = std::filesystem;

// A source, a shipped profile with some values changed, and what the job must make of
// each stream: copied, or encoded for the reason the log names.
struct CopyCase {
    const char* name;
    const char* file;  // the source's name: its extension chooses the container
    std::function<void(ClipSpec&)> source;
    const char* profile;
    std::vector<std::pair<std::string, std::string>> values;  // by key; added when missing
    const char* video;  // "copied", or the start of the reason it is encoded
    const char* audio;
    // The copied packets are the source's byte for byte; false where the container
    // changes their framing (Annex B start codes from a TS become length fields).
    bool identical = true;
};

std::ostream& operator<<(std::ostream& out, const CopyCase& c) { return out << c.name; }

// 2 s of 160 x 120 H.264 at 25 pictures a second, key frames every 12 with B-frames,
// at 60 kbit/s (the size model gives about 125 kbit/s for CRF 23 at this size), and
// AAC stereo at 44.1 kHz and 64 kbit/s.
ClipSpec BaseClip() {
    ClipSpec spec;
    spec.video_codec = "libx264";
    spec.video_bit_rate = 60000;
    spec.b_frames = 2;
    spec.gop = 12;
    return spec;
}

const std::vector<CopyCase>& Cases() {
    static const std::vector<CopyCase> cases{
        {"FittingH264AndAac", "fits.mkv", {}, "prof_mp4_h264", {}, "copied", "copied"},
        {"FrameSize", "size.mkv", {}, "prof_mp4_h264", {{"s", "320x240"}}, "frame size differs (160x120", "copied"},
        {"BitRateAboveTheQualityLevel", "rate.mkv", {}, "prof_mp4_h264", {{"crf", "40"}}, "bit rate ", "copied"},
        {"SampleRate", "48k.mkv", [](ClipSpec& s) { s.sample_rate = 48000; }, "prof_mp4_h264", {}, "copied",
         "sample rate 48000 Hz above the profile's 44100 Hz"},
        {"Channels", "six.mkv", [](ClipSpec& s) { s.channels = 6; }, "prof_mp4_h264", {}, "copied",
         "6 channels, the profile's are 2"},
        {"Volume", "vol.mkv", {}, "prof_mp4_h264", {{"vol", "50"}}, "copied", "the volume is changed"},
        {"AudioBitRate", "ab.mkv", [](ClipSpec& s) { s.audio_bit_rate = 192000; }, "prof_mp4_h264", {{"ab", "96"}},
         "copied", "bit rate 1"},
        {"OtherCodec", "h264.mkv", {}, "prof_mp4_hevc", {}, "codec h264 differs from the profile's hevc", "copied"},
        {"PixelFormat", "444.mkv", [](ClipSpec& s) { s.pixel_format = "yuv444p"; }, "prof_mp4_h264", {},
         "pixel format yuv444p, the profile's is yuv420p", "copied"},
        {"CodecProfile", "high.mkv", {}, "prof_mp4_h264", {{"profile", "main"}},
         "codec profile 100 is not within the profile's main", "copied"},
        {"LevelAboveWhatTheStreamNeeds", "level.mkv", [](ClipSpec& s) { s.video_options = {{"level", "5.1"}}; },
         "prof_mp4_h264", {{"level", "4.2"}}, "level 5.1 above the profile's 4.2", "copied"},
        {"Interlaced", "fields.mkv", [](ClipSpec& s) { s.interlaced = true; }, "prof_mp4_h264", {},
         "the picture is deinterlaced", "copied"},
        {"TurnedIntoMp4", "turned.mp4", [](ClipSpec& s) { s.display_turn = 90.0; }, "prof_mp4_h264", {}, "copied",
         "copied"},
        {"TurnedIntoMatroska", "turned.mp4", [](ClipSpec& s) { s.display_turn = 90.0; }, "prof_mkv_h264", {},
         "the picture is turned and the container cannot say so", "copied"},
        {"NegativeTimestampsFromMp4", "bframes.mp4", {}, "prof_mkv_h264", {}, "copied", "copied"},
        {"VariableFrameRate", "vfr.mkv",
         [](ClipSpec& s) { s.picture_times = {0.0, 0.04, 0.08, 0.2, 0.24, 0.5, 0.54, 0.9, 1.0, 1.04, 1.5, 1.9}; },
         "prof_mp4_h264", {}, "copied", "copied"},
        {"MatroskaWithoutIndex", "noindex.mkv", [](ClipSpec& s) { s.streamed = true; }, "prof_mp4_h264", {},
         "copied", "copied"},
        {"AnnexBFromTs", "annexb.ts", {}, "prof_mp4_h264", {}, "copied", "copied", false},
        {"HevcIntoMp4", "hevc.mkv",
         [](ClipSpec& s) {
             s.video_codec = "libx265";
             s.video_bit_rate = 40000;
         },
         "prof_mp4_hevc", {{"crf", "22"}}, "copied", "copied"},
        {"HevcWithInBandParameterSetsFromTs", "hevc.ts",
         [](ClipSpec& s) {
             s.video_codec = "libx265";
             s.video_bit_rate = 40000;
         },
         "prof_mp4_hevc", {{"crf", "22"}}, "copied", "copied", false},
        {"Mpeg4Part2", "mpeg4.mp4",
         [](ClipSpec& s) {
             s.video_codec = "mpeg4";
             s.video_bit_rate = 150000;
         },
         "prof_mp4_mpeg4", {}, "copied", "copied"},
    };
    return cases;
}

ConvertSetting ShippedProfile(const std::string& name) {
    static const Catalogue catalogue = [] {
        Catalogue loaded;
        LoadCatalogue(loaded, fs::path(VIDMILL_SOURCE_DIR) / "data" / "profiles");
        return loaded;
    }();
    for (const LeftShowItem& group : catalogue) {
        for (const ConvertSetting& profile : group.profiles) {
            if (profile.name == name) {
                return profile;
            }
        }
    }
    ADD_FAILURE() << "no shipped profile " << name;
    return {};
}

void SetValue(ConvertSetting& profile, const std::string& key, const std::string& value) {
    if (!SetParameterByKey(profile, key, value)) {
        SubParameters added;
        added.name = key;
        added.group = key == "profile" || key == "level" ? "video" : "normal";
        added.key = key;
        added.value = value;
        profile.parameters.push_back(added);
    }
}

const StreamInfo& StreamOf(const ProbeResult& probe, AVMediaType type) {
    static const StreamInfo none;
    const StreamInfo* found = probe.Find(type);
    EXPECT_NE(found, nullptr);
    return found != nullptr ? *found : none;
}

// The log's line for the stream says copied, or encoded with the expected reason.
void ExpectLogLine(const std::string& log, const std::string& stream, const std::string& expected) {
    const std::string line = stream + " stream: " + (expected == "copied" ? "copied" : "encoded, " + expected);
    EXPECT_NE(log.find(line), std::string::npos) << "no \"" << line << "\" in:\n" << log;
}

// A copied stream has the source's packets and every one of its pictures; an encoded
// one may end a picture later (the encoder holds the last picture until the sound
// ends). Either way the whole stream decodes without an error.
void ExpectStream(const std::string& source, const std::string& output, AVMediaType type, bool copied,
                  bool identical) {
    SCOPED_TRACE(type == AVMEDIA_TYPE_VIDEO ? "video" : "audio");
    const ProbeResult sourceProbe = Probe(source);
    const ProbeResult outputProbe = Probe(output);
    const StreamInfo& from = StreamOf(sourceProbe, type);
    const StreamInfo& to = StreamOf(outputProbe, type);
    const DecodeTally decoded = CountDecoded(output, type);
    EXPECT_EQ(decoded.errors, 0);
    if (type == AVMEDIA_TYPE_VIDEO) {
        EXPECT_NEAR(decoded.frames, CountDecoded(source, type).frames, copied ? 0 : 1);
    }
    if (copied) {
        EXPECT_EQ(to.codec, from.codec);
        EXPECT_EQ(to.packets, from.packets);
        if (identical) {
            EXPECT_EQ(to.packet_hashes, from.packet_hashes);
        }
    }
}

// A task for the source with the profile, its values set, into the folder.
VideoTask SourceTask(const std::string& source, ConvertSetting profile,
                     const std::vector<std::pair<std::string, std::string>>& values, const std::string& folder) {
    VideoTask task;
    task.name = fs::path(source).filename().string();
    task.path = source;
    task.job.sourcePath = source;
    EXPECT_EQ(ProbeMediaInfo(source, task.media, nullptr), 0);
    task.profile = std::move(profile);
    for (const auto& [key, value] : values) {
        SetValue(task.profile, key, value);
    }
    task.outputFolder = folder;
    fs::create_directories(folder);
    return task;
}

class StreamCopyJobTest : public JobTest, public ::testing::WithParamInterface<CopyCase> {};

// Each stream of a source is copied when it already is what the profile would make of
// it, else encoded for the first rule it breaks, which the task's log names; the
// output decodes from its first frame with every frame of the source.
TEST_P(StreamCopyJobTest, CopiesWhatFitsAndEncodesTheRest) {
    const CopyCase& c = GetParam();
    ClipSpec spec = BaseClip();
    if (c.source) {
        c.source(spec);
    }
    const std::string source = Path(c.file);
    ASSERT_TRUE(GenerateClip(source, spec));

    VideoTask task = SourceTask(source, ShippedProfile(c.profile), c.values, Path("out"));
    ASSERT_TRUE(PrepareJob(task));
    SCOPED_TRACE(task.job.options);
    ExpectLogLine(task.log, "Video", c.video);
    ExpectLogLine(task.log, "Audio", c.audio);

    EncoderRegistry registry;
    const CEncoder& encoder = ConvertJob(registry, task.job);
    ASSERT_EQ(encoder.State(), kEncoderCompleted) << task.job.options;
    const std::string output = task.job.outputPath;
    const bool videoCopied = std::string(c.video) == "copied";
    ExpectStream(source, output, AVMEDIA_TYPE_VIDEO, videoCopied, c.identical);
    ExpectStream(source, output, AVMEDIA_TYPE_AUDIO, std::string(c.audio) == "copied", c.identical);
    const ProbeResult probe = Probe(output);
    if (videoCopied && StreamOf(probe, AVMEDIA_TYPE_VIDEO).codec == "hevc") {
        EXPECT_EQ(StreamOf(probe, AVMEDIA_TYPE_VIDEO).codec_tag, "hvc1");
    }
    if (spec.display_turn != 0.0 && videoCopied) {
        EXPECT_TRUE(StreamOf(probe, AVMEDIA_TYPE_VIDEO).display_matrix);
    }
    // The size estimate counts copied streams at their source's rate, which comes nearer
    // the output's size than the profile's figures (these sources are well below them);
    // a source of unknown length has no estimate.
    if (videoCopied && task.media.duration > 0.0) {
        const auto actual = static_cast<double>(fs::file_size(output));
        EXPECT_LT(std::abs(static_cast<double>(EstimateTaskOutputSize(task, true)) - actual),
                  std::abs(static_cast<double>(EstimateTaskOutputSize(task, false)) - actual));
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, StreamCopyJobTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CopyCase>& row) { return std::string(row.param.name); });

// Where the pictures of the pieces of a split by time (seconds) begin, and where the
// source's pictures end: after the first piece, at the first key frame at or after
// the next whole multiple of the limit, counted from the source's start (origin).
std::vector<double> KeyFramePieceStarts(const StreamInfo& pictures, double origin, double limit) {
    std::vector<double> starts{pictures.start};
    for (const double key : pictures.key_times) {
        const double from = starts.back() - origin;
        if (key - origin >= (std::floor(from / limit + 1e-6) + 1.0) * limit - 1e-6) {
            starts.push_back(key);
        }
    }
    starts.push_back(pictures.start + pictures.duration);
    return starts;
}

// Copied pictures cut into pieces of a second: each piece begins with the first key
// frame at or after its limit, and the pieces together hold every packet of the
// source once, in order. Copied sound
// is cut at the same packets; encoded sound (48 kHz into a 44.1 kHz profile) lasts
// as long as each piece's pictures.
TEST_F(JobTest, SplitPiecesOfCopiedPicturesBeginAtKeyFramesAndFollowEachOtherExactly) {
    for (const int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        ClipSpec spec = BaseClip();
        spec.seconds = 4.0;
        spec.sample_rate = rate;
        const std::string source = Path("split" + std::to_string(rate) + ".mkv");
        ASSERT_TRUE(GenerateClip(source, spec));
        VideoTask task = SourceTask(source, ShippedProfile("prof_mp4_h264"), {{"t", "1"}}, Path("out"));
        ASSERT_TRUE(PrepareJob(task));
        EXPECT_NE(task.log.find("Video stream: copied"), std::string::npos) << task.log;
        const bool audioCopied = rate == 44100;
        EXPECT_EQ(task.log.find("Audio stream: copied") != std::string::npos, audioCopied) << task.log;
        EncoderRegistry registry;
        ASSERT_EQ(ConvertJob(registry, task.job).State(), kEncoderCompleted) << task.job.options;

        const ProbeResult whole = Probe(source);
        const StreamInfo& source_pictures = StreamOf(whole, AVMEDIA_TYPE_VIDEO);
        const double origin = std::min(source_pictures.start, StreamOf(whole, AVMEDIA_TYPE_AUDIO).start);
        const std::vector<double> starts = KeyFramePieceStarts(source_pictures, origin, 1.0);
        ASSERT_GE(starts.size(), 4u);
        std::vector<uint64_t> video;
        std::vector<uint64_t> audio;
        for (size_t piece = 1; piece < starts.size(); ++piece) {
            const std::string name = PieceOutputName(task.job.outputPath, static_cast<int>(piece));
            SCOPED_TRACE(name);
            const ProbeResult probe = Probe(name);
            ASSERT_TRUE(probe.opened);
            const StreamInfo& pictures = StreamOf(probe, AVMEDIA_TYPE_VIDEO);
            const StreamInfo& sound = StreamOf(probe, AVMEDIA_TYPE_AUDIO);
            EXPECT_NEAR(pictures.duration, starts[piece] - starts[piece - 1], 0.0015);
            ASSERT_FALSE(pictures.key_times.empty());
            EXPECT_NEAR(pictures.key_times.front(), pictures.start, 0.0015) << "the piece begins with a key frame";
            if (piece + 1 < starts.size()) {
                // The sound ends with the pictures (the source's own sound runs on at its end).
                EXPECT_NEAR(sound.start + sound.duration, pictures.start + pictures.duration, AudioFrameSeconds(sound));
            }
            EXPECT_EQ(CountDecoded(name, AVMEDIA_TYPE_VIDEO).frames, pictures.packets);
            EXPECT_EQ(CountDecoded(name, AVMEDIA_TYPE_VIDEO).errors, 0);
            video.insert(video.end(), pictures.packet_hashes.begin(), pictures.packet_hashes.end());
            audio.insert(audio.end(), sound.packet_hashes.begin(), sound.packet_hashes.end());
        }
        EXPECT_FALSE(fs::exists(PieceOutputName(task.job.outputPath, static_cast<int>(starts.size()))));
        EXPECT_EQ(video, StreamOf(whole, AVMEDIA_TYPE_VIDEO).packet_hashes);
        if (audioCopied) {
            EXPECT_EQ(audio, StreamOf(whole, AVMEDIA_TYPE_AUDIO).packet_hashes);
        }
        fs::remove_all(Path("out"));
    }
}

// A piece cut by size ends where the size is reached, which is no key frame: its
// pictures are encoded, its sound may still be copied.
TEST_F(JobTest, PiecesCutBySizeEncodeTheirPictures) {
    const std::string source = Path("size.mkv");
    ASSERT_TRUE(GenerateClip(source, BaseClip()));
    VideoTask task = SourceTask(source, ShippedProfile("prof_mp4_h264"), {{"fs", "20000"}}, Path("out"));
    ASSERT_TRUE(PrepareJob(task));
    EXPECT_NE(task.log.find("Video stream: encoded, the pieces are cut by size"), std::string::npos) << task.log;
    EXPECT_NE(task.log.find("Audio stream: copied"), std::string::npos) << task.log;
}

}  // namespace
}  // namespace vidmill::test
