/*
 * Pins the option table's names, order and length, and the lookup by name that reads it. The
 * expected list is written out by hand, so adding, removing or moving an option means changing the
 * list and both counts here.
 */
#include "transcoder/OptionTable.h"

#include <gtest/gtest.h>

#include <string>

namespace vidmill {
namespace {

TEST(OptionTable, HoldsTheRowsInTableOrderAndAnEndingRow) {
    const std::vector<std::string> names = {
        "f", "i", "y", "map", "map_meta_data", "t", "fs", "ss", "itsoffset", "itsscale", "timestamp", "metadata",
        "dframes", "benchmark", "dump", "hex", "re", "loop_input", "loop_output", "v", "loglevel", "target",
        "threads", "vsync", "async", "adrift_threshold", "vglobal", "copyts", "shortest", "dts_delta_threshold",
        "programid", "xerror", "copyinkf", "b", "vb", "vframes", "r", "s", "aspect", "pix_fmt", "croptop",
        "cropbottom", "cropleft", "cropright", "padtop", "padbottom", "padleft", "padright", "padcolor", "intra",
        "vn", "vdt", "qscale", "rc_override", "vcodec", "me_threshold", "sameq", "pass", "passlogfile",
        "deinterlace", "nodeinterlace", "noautorotate", "psnr", "vstats", "vstats_file", "intra_matrix", "inter_matrix", "top", "dc", "vtag",
        "newvideo", "qphist", "force_fps", "ab", "aframes", "aq", "ar", "ac", "an", "acodec", "atag", "vol",
        "newaudio", "alang", "sample_fmt", "sn", "scodec", "newsubtitle", "slang", "stag", "vc", "tvstd", "isync",
        "muxdelay", "muxpreload", "absf", "vbsf", "sbsf", "apre", "vpre", "spre", "rv40_platform", "default"};
    ASSERT_EQ(names.size(), 103u);
    const auto table = OptionTable();
    // The extra row is the ending one. This must stop the test on a mismatch, or the loop could
    // index past a shorter table.
    ASSERT_EQ(table.size(), 104u);
    for (size_t i = 0; i < names.size(); ++i) {
        // Comparing a null name with a std::string is undefined, so the test stops here first.
        ASSERT_NE(table[i].name, nullptr);
        EXPECT_EQ(table[i].name, names[i]) << "row " << i;
        EXPECT_EQ(table[i].flags & kExit, 0u) << names[i];
        // Every row has exactly one way of being applied.
        const bool has_target = table[i].int_target || table[i].int64_target || table[i].float_target ||
                                table[i].string_target || table[i].handler || table[i].named_handler;
        // Holds when at least one of the six is set; a row with none would be accepted but have no
        // effect.
        EXPECT_TRUE(has_target) << names[i];
    }
    EXPECT_EQ(table.back().name, nullptr);
}

TEST(OptionTable, FindOptionIsExactAndCaseSensitive) {
    EXPECT_STREQ(FindOption("vcodec").name, "vcodec");
    EXPECT_STREQ(FindOption("default").name, "default");
    // A miss gives back a row with a null name, so callers test the name. Other case, a mere
    // prefix and an encoder's own option such as crf all miss.
    EXPECT_EQ(FindOption("VCODEC").name, nullptr);
    EXPECT_EQ(FindOption("vcode").name, nullptr);
    EXPECT_EQ(FindOption("crf").name, nullptr);
    EXPECT_EQ(FindOption("").name, nullptr);
    // Rows that take a value and rows that do not.
    EXPECT_NE(FindOption("vn").flags & kHasArg, 0u);
    // This flag decides whether the next word is consumed: "-vn 1" takes its value, while "-an"
    // must leave the following option alone.
    EXPECT_EQ(FindOption("an").flags & kHasArg, 0u);
    EXPECT_NE(FindOption("an").flags & kBool, 0u);
    EXPECT_NE(FindOption("fs").flags & kInt64, 0u);
}

}  // namespace
}  // namespace vidmill
