#include "catalogue/OutputNames.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vidmill {
namespace {

using test::TempDir;

TEST(OutputNamesTest, PieceAndPartialNames) {
    EXPECT_EQ(PieceOutputName("/v/long.mp4", 3), "/v/long - 03.mp4");
    EXPECT_EQ(PieceOutputName("/v/long.mp4", 117), "/v/long - 117.mp4");
    EXPECT_EQ(PieceOutputName("/v.d/long", 1), "");
    EXPECT_EQ(PartialOutputName("/v/long - 03.mp4"), "/v/.long - 03.partial.mp4");
    EXPECT_EQ(PartialOutputName("/v.d/long"), "/v.d/.long.partial");
}

// Files already in the output folder, with every name a job could choose: the chosen
// name has none of them (for a split job no numbered piece, complete or partial, of any
// number), its partial name is created empty, and nothing else is touched.
TEST(OutputNamesTest, ReservationPassesOverEveryTakenName) {
    struct Case {
        const char* label;
        bool split;
        std::vector<std::string> existing;
        std::string chosen;
    };
    const Case cases[] = {
        {"output exists", false, {"clip.mp4"}, "clip (1).mp4"},
        {"a killed run's partial file", false, {".clip.partial.mp4"}, "clip (1).mp4"},
        {"pieces do not take a whole output's name", false, {"clip - 01.mp4"}, "clip.mp4"},
        {"unsplit name of a split job", true, {"clip.mp4"}, "clip (1).mp4"},
        {"a later piece only", true, {"clip - 03.mp4"}, "clip (1).mp4"},
        {"a three-digit piece", true, {"clip - 117.mp4"}, "clip (1).mp4"},
        {"a partial piece", true, {".clip - 02.partial.mp4"}, "clip (1).mp4"},
        {"pieces of the numbered name too", true, {"clip - 01.mp4", "clip (1) - 05.mp4"}, "clip (2).mp4"},
        {"names that are no pieces of it", true, {"clip - 1x.mp4", "clip-01.mp4", "clip - 01.avi", "clip - .mp4"},
         "clip.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir dir;
        for (const std::string& name : c.existing) {
            test::WriteFileBytes(dir / name, "the user's " + name);
        }
        std::error_code error;
        EXPECT_EQ(ReserveOutputName((dir / "clip.mp4").string(), c.split, &error), (dir / c.chosen).string());
        EXPECT_FALSE(std::filesystem::exists(dir / c.chosen));
        EXPECT_EQ(std::filesystem::file_size(PartialOutputName((dir / c.chosen).string())), 0u);
        for (const std::string& name : c.existing) {
            EXPECT_EQ(test::ReadFileBytes(dir / name), "the user's " + name);
        }
    }
}

TEST(OutputNamesTest, WorkFilesAreHiddenAndUnique) {
    const TempDir dir;
    const std::string output = (dir / "hand.dpg").string();
    test::WriteFileBytes(output + ".mp2", "the user's");
    const std::string first = CreateWorkFile(output, ".mp2");
    const std::string second = CreateWorkFile(output, ".mp2");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::path(first).filename().string().starts_with(".hand."));
    EXPECT_TRUE(first.ends_with(".mp2"));
    EXPECT_EQ(std::filesystem::file_size(first), 0u);
    EXPECT_EQ(test::ReadFileBytes(output + ".mp2"), "the user's");
}

}  // namespace
}  // namespace vidmill
