#include "JobTestSupport.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CommandComposition.h"
#include "catalogue/Parameters.h"
#include "catalogue/QualityModel.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <filesystem>

// The bits-per-pixel model behind the size estimate of constant-quality profiles,
// against what the encoders really write for pictures with natural detail.
namespace vidmill::test {
namespace {

std::string Value(const ConvertSetting& profile, const char* key) {
    for (const SubParameters& param : profile.parameters) {
        if (param.key == key) {
            return param.value;
        }
    }
    return {};
}

// A natural-detail clip of the size, 1 s at 25 frames per second, without sound
// (made once per size).
const std::string& NaturalClip(int width, int height) {
    static TempDir folder;
    static std::map<std::pair<int, int>, std::string> clips;
    // A new map entry is an empty string, which marks a size not made yet. References to map
    // entries stay valid when others are added, so the returned one outlasts calls for further
    // sizes.
    std::string& path = clips[{width, height}];
    if (path.empty()) {
        path = (folder / ("natural" + std::to_string(width) + "x" + std::to_string(height) + ".mkv")).string();
        ClipSpec spec;
        spec.width = width;
        spec.height = height;
        spec.seconds = 1.0;
        spec.natural = true;
        spec.video_codec = "ffv1";
        spec.audio_codec.clear();
        EXPECT_TRUE(GenerateClip(path, spec));
    }
    return path;
}

// Turns "DivX Movie" into "DivX_Movie", as test names may not hold spaces.
std::string ProfileCaseName(const ::testing::TestParamInfo<std::string>& param) {
    std::string name = param.param;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

class QualityEstimateTest : public JobTest, public ::testing::WithParamInterface<std::string> {};

// Each level the profile's quality list offers at the ends and in the middle, and two
// picture sizes: the model's bit rate is within a factor of 2 of the real one.
TEST_P(QualityEstimateTest, ModelMatchesRealOutputsWithinAFactorOfTwo) {
    Catalogue catalogue;
    LoadCatalogue(catalogue, std::filesystem::path(VIDMILL_SOURCE_DIR) / "data" / "profiles");
    ConvertSetting profile;
    ASSERT_TRUE(FindProfile(catalogue, GetParam(), profile));
    SubParameters quality;
    ASSERT_TRUE(FindParameter(profile, "video", "vb", quality));
    ASSERT_EQ(quality.stepList.size(), 5u);
    ASSERT_NE(quality.key, "vb");
    struct Run {
        int width, height, level;
    };
    EncoderRegistry registry;
    for (const Run run : {Run{320, 240, 0}, Run{320, 240, 2}, Run{320, 240, 4}, Run{640, 360, 2}}) {
        ConvertSetting chosen = profile;
        ASSERT_TRUE(SetListParameterByIndex(chosen, "vb", run.level));
        SetParameterByKey(chosen, "s", "0x0");
        // x265 sizes its frames by how far its frame threads have got, so on a busy
        // machine the same request can come out at another size: one thread here.
        const std::string oneThread = Value(profile, "vcodec") == "libx265" ? " -x265-params pools=1:frame-threads=1" : "";
        const std::string options =
            ApplyLetterbox(ComposeOptions(chosen), 1, run.width, run.height) + " -an" + oneThread;
        const std::string output = Path("q" + std::to_string(run.width) + "_" + std::to_string(run.level) + "." +
                                        profile.extname);
        CEncoder& encoder = ConvertJob(registry, MakeJob(NaturalClip(run.width, run.height), output, options));
        ASSERT_EQ(encoder.State(), kEncoderCompleted) << options;
        const ProbeResult probed = Probe(output);
        const StreamInfo* video = probed.Find(AVMEDIA_TYPE_VIDEO);
        ASSERT_NE(video, nullptr);
        const double measured = static_cast<double>(video->bytes) * 8.0;  // bits in one second
        const double level = std::strtod(quality.stepList[static_cast<size_t>(run.level)].c_str(), nullptr);
        const double model =
            ConstantQualityBitRate(Value(profile, "vcodec"), quality.key, level, run.width, run.height, 25.0).value_or(0);
        const std::string what = std::to_string(run.width) + "x" + std::to_string(run.height) + " " + quality.key +
                                 " " + quality.stepList[static_cast<size_t>(run.level)] + ": measured " +
                                 std::to_string(measured / 1000) + " kbit/s, model " + std::to_string(model / 1000);
        EXPECT_LT(model, 2.0 * measured) << what;
        EXPECT_GT(model, 0.5 * measured) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Encoders, QualityEstimateTest,
                         ::testing::Values("prof_mp4_h264", "prof_mp4_hevc", "prof_mp4_av1", "prof_webm_vp9",
                                           "DivX Movie", "prof_xvid", "prof_wmv"),
                         ProfileCaseName);

}  // namespace
}  // namespace vidmill::test
