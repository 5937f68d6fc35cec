#include "JobTestSupport.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CommandComposition.h"
#include "jobs/DpgFile.h"
#include "jobs/EncoderRegistry.h"

#include <cstdio>
#include <filesystem>
#include <map>

// The catalogue's proof: every shipped profile converts a generated clip as a job,
// through CreateEncoder and polling, and the output is what the profile promises.
namespace vidmill::test {
namespace {

struct ProfileCase {
    std::string label;
    ConvertSetting profile;
    std::string options;
    std::string output;
    int id = -1;
};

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

std::pair<int, int> RequestedSize(const std::string& options) {
    int width = 0;
    int height = 0;
    if (const size_t at = options.find("-s "); at != std::string::npos) {
        std::sscanf(options.c_str() + at + 3, "%dx%d", &width, &height);
    }
    return {width, height};
}

void CheckDpg(const ProfileCase& c) {
    const std::string bytes = ReadFileBytes(c.output);
    ASSERT_GE(bytes.size(), kDpgHeaderSize) << c.label;
    EXPECT_EQ(bytes.substr(0, 4), "DPG0") << c.label;
    auto read32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    EXPECT_GT(read32(4), 0u) << c.label;
    EXPECT_GT(read32(24), 0u) << c.label;
    EXPECT_EQ(bytes.size(), kDpgHeaderSize + read32(24) + read32(32)) << c.label;
}

void CheckOutput(const ProfileCase& c) {
    const ProbeResult probe = Probe(c.output);
    ASSERT_TRUE(probe.opened) << c.label;
    EXPECT_EQ(probe.format, DemuxerFor(MuxerFor(c.options, c.output))) << c.label;
    const StreamInfo* audio = probe.Find(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(audio, nullptr) << c.label;
    EXPECT_NEAR(audio->duration, 2.5, 0.35) << c.label;
    if (const std::string acodec = ParameterValue(c.profile, "acodec"); !acodec.empty()) {
        EXPECT_EQ(audio->codec, CodecWrittenBy(acodec)) << c.label;
    }
    const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
    if (c.options.find("-vn 1") != std::string::npos) {
        EXPECT_EQ(video, nullptr) << c.label;
        return;
    }
    ASSERT_NE(video, nullptr) << c.label;
    EXPECT_NEAR(video->duration, 2.5, 0.35) << c.label;
    if (const std::string vcodec = ParameterValue(c.profile, "vcodec"); !vcodec.empty()) {
        EXPECT_EQ(video->codec, CodecWrittenBy(vcodec)) << c.label;
    }
    const auto [width, height] = RequestedSize(ComposeOptions(c.profile));
    if (width > 0 && height > 0) {
        EXPECT_EQ(video->width, width) << c.label;
        EXPECT_EQ(video->height, height) << c.label;
    }
}

class ShippedProfilesJobTest : public JobTest {};

TEST_F(ShippedProfilesJobTest, EveryProfileConvertsAsAJob) {
    Catalogue catalogue;
    LoadCatalogue(catalogue, std::filesystem::path(VIDMILL_SOURCE_DIR) / "data" / "profiles");
    std::vector<ProfileCase> cases;
    for (const LeftShowItem& group : catalogue) {
        for (const ConvertSetting& profile : group.profiles) {
            ProfileCase c;
            c.profile = profile;
            c.options = ApplyLetterbox(ComposeOptions(profile), 1, 160, 120);
            c.output = Path("out" + std::to_string(cases.size()) + "." + profile.extname);
            c.label = profile.name + " (" + c.output + "): " + c.options;
            cases.push_back(c);
        }
    }
    ASSERT_GT(cases.size(), 40u);
    EncoderRegistry registry;
    // Two jobs at a time, as a batch runs by default.
    for (size_t first = 0; first < cases.size(); first += 2) {
        const size_t end = std::min(first + 2, cases.size());
        for (size_t i = first; i < end; ++i) {
            cases[i].id = registry.CreateEncoder(MakeJob(Clips().clip, cases[i].output, cases[i].options));
        }
        for (size_t i = first; i < end; ++i) {
            ProfileCase& c = cases[i];
            if (ChooseEncoder(c.output) == EncoderKind::kRealMedia) {
                EXPECT_EQ(c.id, -1) << c.label << ": no RealMedia producer is built in";
                continue;
            }
            ASSERT_GT(c.id, 0) << c.label;
            const CEncoder& encoder = *registry.FindEncoder(c.id);
            ASSERT_TRUE(WaitForEnd(encoder)) << c.label;
            ASSERT_EQ(encoder.State(), kEncoderCompleted) << c.label << "\n" << log_.Of(c.id);
            EXPECT_EQ(encoder.GetProgress(), kProgressCompleted) << c.label;
            if (c.profile.extname == "dpg") {
                CheckDpg(c);
            } else {
                CheckOutput(c);
            }
            registry.RemoveEncoder(c.id);
        }
    }
}

}  // namespace
}  // namespace vidmill::test
