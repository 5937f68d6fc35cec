/*
 * Checks how a job's output, piece, partial and work files are named and how a free name is
 * reserved. A requested name is first shortened by FitOutputName, then ReserveOutputName picks a
 * variant that nothing has taken and creates its partial file as the claim; piece names are
 * derived from the reserved name. The tests run on real temporary folders, since both the files
 * already there and the file system's limit on name length decide the outcome.
 */
#include "catalogue/OutputNames.h"

#include "app/FileInUse.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vidmill {
namespace {

using test::TempDir;

// Piece numbers are padded to two digits and grow beyond that, so 3 gives "03" and 117 stays
// whole. The dot in the folder "/v.d" must not pass for an extension: without one, a piece gets an
// empty name, while a partial name simply ends in ".partial".
TEST(OutputNamesTest, PieceAndPartialNames) {
    EXPECT_EQ(PieceOutputName("/v/long.mp4", 3), "/v/long - 03.mp4");
    EXPECT_EQ(PieceOutputName("/v/long.mp4", 117), "/v/long - 117.mp4");
    EXPECT_EQ(PieceOutputName("/v.d/long", 1), "");
    EXPECT_EQ(PartialOutputName("/v/long - 03.mp4"), "/v/.long - 03.partial.mp4");
    EXPECT_EQ(PartialOutputName("/v.d/long"), "/v.d/.long.partial");
}

// The limit counts bytes and covers stem and extension together: 229 + 4 for ".mp4" and 228 + 5
// for ".webm" both make 233. The rest is kept free for what later names add to the stem.
TEST(OutputNamesTest, LongNamesAreShortenedToFit) {
    const std::string fits(229, 'a');  // the most a stem keeps beside ".mp4"
    const std::string e_acute = "\xc3\xa9";
    struct Case {
        const char* label;
        std::string output;
        std::string expected;
    };
    // Two cases cut further than the limit asks. With 228 letters and a two-byte character, byte
    // 229 would be half of that character, so the whole character goes. With 226 letters and " .
    // ", the cut falls right behind the second space, and the trailing spaces and dot are then
    // dropped too, leaving 226.
    const Case cases[] = {
        {"short name kept", "/v/clip.mp4", "/v/clip.mp4"},
        {"longest stem kept", "/v/" + fits + ".mp4", "/v/" + fits + ".mp4"},
        {"one byte more is cut", "/v/" + fits + "b.mp4", "/v/" + fits + ".mp4"},
        {"248-byte stem", "/v/" + std::string(248, 'x') + ".mp4", "/v/" + std::string(229, 'x') + ".mp4"},
        {"a cut never splits a character", "/v/" + std::string(228, 'a') + e_acute + ".mp4",
         "/v/" + std::string(228, 'a') + ".mp4"},
        {"spaces and dots at the cut go", "/v/" + std::string(226, 'a') + " . " + "tail.mp4",
         "/v/" + std::string(226, 'a') + ".mp4"},
        {"longer extension, shorter stem", "/v/" + std::string(240, 'x') + ".webm",
         "/v/" + std::string(228, 'x') + ".webm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitOutputName(c.output), c.expected) << c.label;
    }
}

// A source name of 252 bytes: the job's every file fits, and the name keeps its extension
// and the piece number.
TEST(OutputNamesTest, ShortenedNamesCanBeCreated) {
    TempDir dir;
    // The 248-byte stem is cut to 229 here; the reservation has to work with the shortened name.
    const std::string output = FitOutputName((dir.path() / (std::string(248, 'n') + ".mp4")).string());
    std::error_code error;
    // Reserved as a split job, because pieces add the most to the name.
    const std::string reserved = ReserveOutputName(output, true, &error);
    ASSERT_FALSE(reserved.empty()) << error.message();
    EXPECT_TRUE(std::filesystem::exists(PartialOutputName(reserved)));
    const std::string piece = PieceOutputName(reserved, 1234);
    EXPECT_TRUE(piece.ends_with(" - 1234.mp4")) << piece;
    // The partial name of the piece is the longest: a dot, 229 bytes of stem, " - 1234",
    // ".partial" and ".mp4" make 249 bytes.
    for (const std::string& name : {piece, PartialOutputName(piece)}) {
        EXPECT_LE(std::filesystem::path(name).filename().string().size(), kLongestFileName) << name;
        // Creating the file tests the real limit of the file system, besides the constant checked
        // above.
        std::FILE* file = std::fopen(name.c_str(), "wb");
        EXPECT_NE(file, nullptr) << name;
        if (file != nullptr) {
            std::fclose(file);
        }
    }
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
    // A split job passes over a name if the plain output, a piece or a partial piece of it exists,
    // and each numbered variant is checked the same way: "clip (1) - 05.mp4" rules out "clip (1)",
    // so "clip (2)" is chosen. To count as a piece, a file needs " - ", digits only and the same
    // extension, which the last case lacks in four different ways.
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
            // The content names its file, so a file that was overwritten or swapped with another
            // would show up in the check below.
            test::WriteFileBytes(dir / name, "the user's " + name);
        }
        std::error_code error;
        EXPECT_EQ(ReserveOutputName((dir / "clip.mp4").string(), c.split, &error), (dir / c.chosen).string());
        // Only the partial file marks the reservation; the final name must not exist yet.
        EXPECT_FALSE(std::filesystem::exists(dir / c.chosen));
        EXPECT_EQ(std::filesystem::file_size(PartialOutputName((dir / c.chosen).string())), 0u);
        for (const std::string& name : c.existing) {
            EXPECT_EQ(test::ReadFileBytes(dir / name), "the user's " + name);
        }
    }
}

// A partial file that a killed run left behind (held in use by no job, untouched for
// a while) gives its name back; one a running job holds in use, and one just made (a
// reservation its job has not taken yet), keep it.
TEST(OutputNamesTest, AKilledRunsPartialFileGivesItsNameBack) {
    // Age and use are varied separately: a name is given back only when its partial file is both
    // old and not in use. The cases use 60 seconds and 0, so the exact age at which a file counts
    // as left behind is not tested.
    const struct {
        const char* label;
        int ageSeconds;
        bool inUse;
        const char* chosen;
    } cases[] = {
        {"left behind", 60, false, "clip.mp4"},
        {"written by a running job", 60, true, "clip (1).mp4"},
        {"just reserved", 0, false, "clip (1).mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir dir;
        const std::filesystem::path partial = dir / ".clip.partial.mp4";
        test::WriteFileBytes(partial, "half a conversion");
        // Set after the write, which would otherwise renew the time.
        std::filesystem::last_write_time(partial, std::filesystem::file_time_type::clock::now() -
                                                      std::chrono::seconds(c.ageSeconds));
        // Has to stay alive across the reservation below, as it stands for the running job; the
        // default-constructed one holds nothing.
        const FileInUse job = c.inUse ? FileInUse(partial.string()) : FileInUse();
        ASSERT_EQ(job.held(), c.inUse);
        std::error_code error;
        EXPECT_EQ(ReserveOutputName((dir / "clip.mp4").string(), false, &error), (dir / c.chosen).string());
        const bool kept = std::string(c.chosen) != "clip.mp4";
        // A name given back reuses the same partial file, emptied; a name that is kept leaves the
        // half-written bytes untouched.
        EXPECT_EQ(test::ReadFileBytes(partial), kept ? "half a conversion" : "");
    }
}

// Work files are created empty at once, so a second request for the same output and suffix has to
// get another name. They start with a dot and the output's stem, ".hand.", which keeps them apart
// from a file such as "hand.dpg.mp2" that the user may own.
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
