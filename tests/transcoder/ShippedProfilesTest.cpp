#include "TranscoderFixture.h"

#include "av/CodecLock.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CommandComposition.h"

#include <algorithm>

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

}  // namespace
}  // namespace vidmill::test
