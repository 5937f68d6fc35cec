#include "JobTestSupport.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CommandComposition.h"
#include "jobs/DpgFile.h"
#include "jobs/EncoderRegistry.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>

namespace vidmill::test {
namespace {

std::string ParameterValue(const ConvertSetting& profile, const std::string& key) {
    for (const SubParameters& parameter : profile.parameters) {
        if (parameter.key == key) {
            return parameter.value;
        }
    }
    return {};
}

// The codec name an encoder named in a profile writes ("libx264" writes "h264").
std::string CodecWrittenBy(const std::string& encoder) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    return codec != nullptr ? avcodec_get_name(codec->id) : encoder;
}

// The demuxer that reads what a muxer writes.
std::string DemuxerFor(const std::string& muxer) {
    static const std::map<std::string, std::string> families{
        {"mp4", "mov,mp4,m4a,3gp,3g2,mj2"}, {"ipod", "mov,mp4,m4a,3gp,3g2,mj2"}, {"psp", "mov,mp4,m4a,3gp,3g2,mj2"},
        {"mov", "mov,mp4,m4a,3gp,3g2,mj2"}, {"3gp", "mov,mp4,m4a,3gp,3g2,mj2"},  {"3g2", "mov,mp4,m4a,3gp,3g2,mj2"},
        {"vob", "mpeg"},  {"dvd", "mpeg"},  {"svcd", "mpeg"},  {"vcd", "mpeg"},  {"mpeg", "mpeg"},
        {"ogv", "ogg"},   {"opus", "ogg"},  {"webm", "matroska,webm"},            {"matroska", "matroska,webm"},
    };
    const auto found = families.find(muxer);
    return found == families.end() ? muxer : found->second;
}

// The muxer a job's options and output name choose: "-f", a disc target, or the name.
std::string MuxerFor(const std::string& options, const std::string& output) {
    char name[64] = "";
    if (const size_t at = options.find("-f "); at != std::string::npos) {
        std::sscanf(options.c_str() + at + 3, "%63s", name);
        return name;
    }
    if (const size_t at = options.find("-target "); at != std::string::npos) {
        std::sscanf(options.c_str() + at + 8, "%*[a-z]-%63s", name);
        return name;
    }
    const AVOutputFormat* format = av_guess_format(nullptr, output.c_str(), nullptr);
    return format != nullptr ? format->name : "";
}

// The generated sources: 160 x 120, 25 pictures a second, 1 s.
constexpr int kSourceWidth = 160;
constexpr int kSourceHeight = 120;
constexpr int kSourceRate = 25;
constexpr double kSourceSeconds = 1.0;

// The pictures a profile's own values promise: the frame size of its "s" value ("0x0"
// keeps the source's) and as many pictures as its "r" value or its disc target's
// standard (NTSC: 30000/1001 a second) gives over the source's second, else every one
// of the source's. A new rate that does not divide the source's gets a picture more or
// less at the ends, as the pictures are repeated or dropped to it.
struct PromisedPictures {
    int width = kSourceWidth;
    int height = kSourceHeight;
    int64_t frames = kSourceRate;
    int64_t slack = 0;
};

PromisedPictures Promised(const ConvertSetting& profile) {
    PromisedPictures promised;
    int width = 0;
    int height = 0;
    if (std::sscanf(ParameterValue(profile, "s").c_str(), "%dx%d", &width, &height) == 2 && width > 0 &&
        height > 0) {
        promised.width = width;
        promised.height = height;
    }
    double rate = kSourceRate;
    if (ParameterValue(profile, "target").rfind("ntsc-", 0) == 0) {
        rate = 30000.0 / 1001.0;
    }
    if (const std::string r = ParameterValue(profile, "r"); !r.empty()) {
        rate = std::stod(r);
    }
    promised.frames = std::lround(kSourceSeconds * rate);
    promised.slack = rate == kSourceRate ? 0 : 1;
    return promised;
}

// A DPG file: its header, and the two streams it holds cut out and probed against the
// profile's codecs and frame size.
void CheckDpg(const ConvertSetting& profile, const std::string& output) {
    const std::string bytes = ReadFileBytes(output);
    ASSERT_GE(bytes.size(), kDpgHeaderSize);
    EXPECT_EQ(bytes.substr(0, 4), "DPG0");
    auto read32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    const uint32_t frames = read32(4);
    const uint32_t audioOffset = read32(20);
    const uint32_t audioSize = read32(24);
    const uint32_t videoOffset = read32(28);
    const uint32_t videoSize = read32(32);
    EXPECT_GT(frames, 0u);
    EXPECT_GT(audioSize, 0u);
    ASSERT_EQ(videoOffset, audioOffset + audioSize);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(videoOffset) + videoSize);

    WriteFileBytes(output + ".audio.mp2", bytes.substr(audioOffset, audioSize));
    WriteFileBytes(output + ".video.m1v", bytes.substr(videoOffset, videoSize));
    const ProbeResult audio = Probe(output + ".audio.mp2");
    ASSERT_TRUE(audio.opened);
    ASSERT_EQ(audio.streams.size(), 1u);
    EXPECT_EQ(audio.streams[0].codec, CodecWrittenBy(ParameterValue(profile, "acodec")));
    const ProbeResult video = Probe(output + ".video.m1v");
    ASSERT_TRUE(video.opened);
    ASSERT_EQ(video.streams.size(), 1u);
    EXPECT_EQ(video.streams[0].codec, CodecWrittenBy(ParameterValue(profile, "vcodec")));
    const PromisedPictures promised = Promised(profile);
    EXPECT_EQ(video.streams[0].width, promised.width);
    EXPECT_EQ(video.streams[0].height, promised.height);
    EXPECT_NEAR(video.streams[0].packets, promised.frames, promised.slack);
    EXPECT_EQ(frames, static_cast<uint32_t>(video.streams[0].packets));
}

// One conversion: a shipped profile and one of the generated sources.
struct ProfileCase {
    std::string source;  // "bars" (8-bit 4:2:0 MPEG-4) or "prores" (10-bit 4:2:2 ProRes)
    ConvertSetting profile;
};

void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.source << " through " << c.profile.name; }

// Gives "prores_prof_mp4_h264" for the case list.
std::string CaseName(const ::testing::TestParamInfo<ProfileCase>& info) {
    std::string name = info.param.source + "_" + info.param.profile.name;
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

std::vector<ProfileCase> ShippedCases() {
    Catalogue catalogue;
    LoadCatalogue(catalogue, std::filesystem::path(VIDMILL_SOURCE_DIR) / "data" / "profiles");
    std::vector<ProfileCase> cases;
    for (const char* source : {"bars", "prores"}) {
        for (const LeftShowItem& group : catalogue) {
            for (const ConvertSetting& profile : group.profiles) {
                cases.push_back({source, profile});
            }
        }
    }
    return cases;
}

// The sources, 1 s each (the 4K profiles encode every picture at full size): moving
// bars in 8-bit 4:2:0 (MPEG-4 + AAC in MP4), and a camera-style clip of 10-bit 4:2:2
// pictures (ProRes 422 in MOV), which the H.264, HEVC, VP9 and AV1 encoders would keep
// as they are unless told otherwise.
const std::string& Source(const std::string& name) {
    static TempDir folder;
    static const std::map<std::string, std::string> paths = [] {
        std::map<std::string, std::string> made;
        for (const char* kind : {"bars", "prores"}) {
            ClipSpec spec;
            spec.width = kSourceWidth;
            spec.height = kSourceHeight;
            spec.fps_num = kSourceRate;
            spec.fps_den = 1;
            spec.seconds = kSourceSeconds;
            std::string file = "bars.mp4";
            if (std::string(kind) == "prores") {
                spec.video_codec = "prores_ks";  // its first pixel format is yuv422p10le
                file = "prores.mov";
            }
            made[kind] = (folder / file).string();
            EXPECT_TRUE(GenerateClip(made[kind], spec));
        }
        return made;
    }();
    return paths.at(name);
}

// H.264's profile numbers by the names the profiles give x264 (x264's baseline is the
// constrained one).
int H264ProfileNumber(const std::string& name) {
    if (name == "baseline") {
        return FF_PROFILE_H264_CONSTRAINED_BASELINE;
    }
    return name == "main" ? FF_PROFILE_H264_MAIN : name == "high" ? FF_PROFILE_H264_HIGH : -1;
}

void CheckOutput(const ProfileCase& c, const std::string& options, const std::string& output, double seconds) {
    const ProbeResult probe = Probe(output);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.format, DemuxerFor(MuxerFor(options, output)));
    const StreamInfo* audio = probe.Find(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(audio, nullptr);
    EXPECT_NEAR(audio->duration, seconds, 0.35);
    if (const std::string acodec = ParameterValue(c.profile, "acodec"); !acodec.empty()) {
        EXPECT_EQ(audio->codec, CodecWrittenBy(acodec));
    }
    const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
    if (options.find("-vn 1") != std::string::npos) {
        EXPECT_EQ(video, nullptr);
        return;
    }
    ASSERT_NE(video, nullptr);
    EXPECT_NEAR(video->duration, seconds, 0.35);
    const std::string vcodec = ParameterValue(c.profile, "vcodec");
    if (!vcodec.empty()) {
        EXPECT_EQ(video->codec, CodecWrittenBy(vcodec));
    }
    // Every picture of the source's second is there, at the profile's size.
    const PromisedPictures promised = Promised(c.profile);
    EXPECT_EQ(video->width, promised.width);
    EXPECT_EQ(video->height, promised.height);
    EXPECT_NEAR(video->packets, promised.frames, promised.slack);
    // Whatever the source, the pictures are 8-bit 4:2:0, which every player decodes.
    EXPECT_EQ(video->pixel_format, "yuv420p");
    if (video->codec == "h264" && !ParameterValue(c.profile, "profile").empty()) {
        EXPECT_EQ(video->profile, H264ProfileNumber(ParameterValue(c.profile, "profile")));
        const std::string level = ParameterValue(c.profile, "level");
        EXPECT_EQ(video->level, std::lround(std::stod(level) * 10)) << level;
    }
    if (video->codec == "hevc" && probe.format == DemuxerFor("mp4")) {
        EXPECT_EQ(video->codec_tag, "hvc1");
    }
}

class ShippedProfilesJobTest : public JobTest, public ::testing::WithParamInterface<ProfileCase> {};

// The catalogue's proof: every shipped profile converts each generated source as a job,
// through CreateEncoder and polling, and the output is what the profile promises.
TEST_P(ShippedProfilesJobTest, ConvertsAsAJob) {
    const ProfileCase& c = GetParam();
    const std::string& source = Source(c.source);
    const std::string options = ApplyLetterbox(ComposeOptions(c.profile), 1, kSourceWidth, kSourceHeight);
    const std::string output = Path("out." + c.profile.extname);
    SCOPED_TRACE(options);
    EncoderRegistry registry;
    const int id = registry.CreateEncoder(MakeJob(source, output, options));
    ASSERT_GT(id, 0);
    const CEncoder& encoder = *registry.FindEncoder(id);
    ASSERT_TRUE(WaitForEnd(encoder, std::chrono::seconds(600)));
    if (ChooseEncoder(output) == EncoderKind::kRealMedia) {
        // The test program's folder has no producer SDK: the job says so and ends.
        EXPECT_EQ(encoder.State(), kEncoderEnded);
        EXPECT_NE(log_.Of(id).find("RealMedia needs the producer SDK"), std::string::npos) << log_.Of(id);
        return;
    }
    ASSERT_EQ(encoder.State(), kEncoderCompleted) << log_.Of(id);
    EXPECT_EQ(encoder.GetProgress(), kProgressCompleted);
    if (c.profile.extname == "dpg") {
        CheckDpg(c.profile, output);
    } else {
        CheckOutput(c, options, output, kSourceSeconds);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedProfilesJobTest, ::testing::ValuesIn(ShippedCases()), CaseName);

}  // namespace
}  // namespace vidmill::test
