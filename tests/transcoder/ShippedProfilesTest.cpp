#include "ConversionSupport.h"
#include "TranscoderFixture.h"

#include "av/CodecLock.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CommandComposition.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace vidmill::test {
namespace {

bool IsRealMedia(const std::string& ext) { return ext == "rm" || ext == "rmvb" || ext == "ra"; }

// Every profile of the shipped catalogue, composed as the encoders compose it
// for a generated source, parses, and every stream it stages opens its encoder.
TEST_F(TranscoderTest, EveryShippedProfileParses) {
    Catalogue catalogue;
    LoadCatalogue(catalogue, std::filesystem::path(VIDMILL_SOURCE_DIR) / "data" / "profiles");
    int checked = 0;
    for (const LeftShowItem& group : catalogue) {
        for (const ConvertSetting& profile : group.profiles) {
            const std::string options = ApplyLetterbox(ComposeOptions(profile), 1, 160, 120);
            const std::string label = profile.name + " (" + profile.extname + "): " + options;
            if (IsRealMedia(profile.extname)) {
                HelixSettings settings;
                EXPECT_EQ(PrepareHelixSettings(staging_, "vidmill " + options, settings), 0) << label;
                ++checked;
                continue;
            }
            std::vector<std::string> outputs{"out." + profile.extname};
            std::vector<std::string> extras{""};
            if (profile.extname == "dpg") {  // an audio pass and a video pass
                outputs = {"out.dpg.mp2", "out.dpg.yuv"};
                extras = {"-vn 1 ", "-an "};
            }
            for (size_t pass = 0; pass < outputs.size(); ++pass) {
                ParseOutcome outcome = Prepare(options + extras[pass], outputs[pass]);
                ASSERT_EQ(outcome.result, 0) << label << "\n" << outcome.errors;
                ASSERT_EQ(outcome.ctx->output_files.size(), 1u) << label;
                for (const OutputStreamSetup& stream : outcome.ctx->output_files[0].streams) {
                    if (stream.stream_copy) {
                        continue;
                    }
                    ASSERT_NE(stream.encoder, nullptr) << label;
                    EXPECT_EQ(av::OpenCodecContext(stream.encoder_context.get(), stream.encoder, nullptr), 0)
                        << label << " / " << stream.encoder->name;
                }
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// The frame size a profile asks for ("-s WxH"), 0x0 when it keeps the source's.
std::pair<int, int> RequestedSize(const std::string& options) {
    int width = 0;
    int height = 0;
    const size_t at = options.find("-s ");
    if (at != std::string::npos) {
        std::sscanf(options.c_str() + at + 3, "%dx%d", &width, &height);
    }
    return {width, height};
}

// One shipped profile (a case of its own, printed by its name).
struct ShippedProfile {
    ConvertSetting profile;
};

void PrintTo(const ShippedProfile& shipped, std::ostream* os) { *os << shipped.profile.name; }

std::vector<ShippedProfile> ShippedProfiles() {
    Catalogue catalogue;
    LoadCatalogue(catalogue, std::filesystem::path(VIDMILL_SOURCE_DIR) / "data" / "profiles");
    std::vector<ShippedProfile> profiles;
    for (const LeftShowItem& group : catalogue) {
        for (const ConvertSetting& profile : group.profiles) {
            if (!IsRealMedia(profile.extname)) {
                profiles.push_back({profile});
            }
        }
    }
    return profiles;
}

std::string ProfileName(const ::testing::TestParamInfo<ShippedProfile>& param) {
    std::string name = param.param.profile.name;
    std::replace_if(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; },
                    '_');
    return name;
}

class ShippedProfileTest : public TranscoderTest, public ::testing::WithParamInterface<ShippedProfile> {};

// Every shipped profile converts a generated clip end to end: the output opens, holds the
// streams the profile promises, has the profile's frame size (letterboxed when the aspect
// differs) and lasts as long as the source. RealMedia goes through its own encoder.
TEST_P(ShippedProfileTest, Converts) {
    const ConvertSetting& profile = GetParam().profile;
    const std::string composed = ComposeOptions(profile);
    const std::string options = ApplyLetterbox(composed, 1, 160, 120);
    const bool audioOnly = options.find("-vn 1") != std::string::npos;
    std::vector<std::pair<std::string, std::string>> passes{{options, "out." + profile.extname}};
    if (profile.extname == "dpg") {  // an audio pass and a video pass
        passes = {{options + "-vn 1 ", "out.dpg.mp2"}, {options + "-an ", "out.dpg.yuv"}};
    }
    for (const auto& [passOptions, output] : passes) {
        const std::string label = output + ": " + passOptions;
        std::filesystem::remove(dir_ / output);
        ParseOutcome outcome = Prepare(passOptions, output);
        ASSERT_EQ(outcome.result, 0) << label << "\n" << outcome.errors;
        TestHost host;
        const RunOutcome run = RunPiece(*outcome.ctx, host);
        ASSERT_EQ(run.result, 0) << label << "\n" << run.errors;
        if (output.ends_with(".yuv")) {  // raw elementary stream, nothing to probe
            EXPECT_GT(std::filesystem::file_size(dir_ / output), 0u) << label;
            continue;
        }
        const ProbeResult probe = Probe((dir_ / output).string());
        ASSERT_TRUE(probe.opened) << label;
        const StreamInfo* audio = probe.Find(AVMEDIA_TYPE_AUDIO);
        ASSERT_NE(audio, nullptr) << label;
        EXPECT_NEAR(audio->duration, 2.0, 0.35) << label;
        const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
        if (audioOnly || output.ends_with(".mp2")) {
            EXPECT_EQ(video, nullptr) << label;
            continue;
        }
        ASSERT_NE(video, nullptr) << label;
        EXPECT_NEAR(video->duration, 2.0, 0.35) << label;
        const auto [width, height] = RequestedSize(composed);
        if (width > 0 && height > 0) {
            EXPECT_EQ(video->width, width) << label;
            EXPECT_EQ(video->height, height) << label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedProfileTest, ::testing::ValuesIn(ShippedProfiles()), ProfileName);

}  // namespace
}  // namespace vidmill::test
