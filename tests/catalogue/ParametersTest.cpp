#include "catalogue/FrameSizes.h"
#include "catalogue/Parameters.h"
#include "catalogue/SplitPresets.h"

#include "TestLocale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vidmill {
namespace {

SubParameters Param(std::string key, std::string type, std::vector<std::string> steps = {}, std::string value = "",
                    std::string group = "", std::string min = "", std::string max = "") {
    SubParameters p;
    // Copied before the next line moves the key away; in the other order the name would be empty.
    p.name = key;
    p.key = std::move(key);
    p.group = std::move(group);
    p.type = std::move(type);
    p.stepList = std::move(steps);
    p.value = std::move(value);
    p.min = std::move(min);
    p.max = std::move(max);
    return p;
}

TEST(ParametersTest, SetValueClampedByType) {
    struct Case {
        const char* type;
        const char* min;
        const char* max;
        const char* text;
        const char* expected;
    };
    // Empty min and max mean no limit. Text is read up to the first character that does not fit,
    // then clamped: "12abc" is 12, which a minimum of 100 raises to 100. An integer too large
    // stops at 2147483647, and floats are written with six decimals. Empty text stays empty even
    // with a minimum, and list and fixed values ignore their limits.
    const Case cases[] = {
        {"integer", "100", "500", "50", "100"},
        {"integer", "100", "500", "900", "500"},
        {"integer", "100", "500", "12abc", "100"},
        {"integer", "", "", "12abc", "12"},
        {"integer", "100", "500", "", ""},
        {"INTEGER", "", "", " -7", "-7"},
        {"integer", "", "", "99999999999", "2147483647"},
        {"float", "", "", "1.5", "1.500000"},
        {"Float", "0.5", "2", "0.1", "0.500000"},
        {"float", "0.5", "2", "3", "2.000000"},
        {"float", "", "", "0.1", "0.100000"},
        {"list", "1", "2", "900", "900"},
        {"fixed", "1", "2", "anything goes", "anything goes"},
    };
    // Profiles keep numbers with a point for every user, also where the
    // user's locale writes a decimal comma.
    test::TestLocale german("de_DE.UTF-8");
    // Without this locale the second round of the loop could not show a decimal comma, so the test
    // stops here.
    ASSERT_TRUE(german.ok()) << "localedef or the locale sources are missing";
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        test::ScopedProcessLocale user(locale);
        ASSERT_TRUE(user.ok()) << locale;
        for (const Case& c : cases) {
            // Starts from "old" so that a value that was never written cannot look like the
            // expected one.
            SubParameters p = Param("k", c.type, {}, "old", "", c.min, c.max);
            SetValueClamped(p, c.text);
            EXPECT_EQ(p.value, c.expected) << locale << ": " << c.type << " " << c.text;
        }
    }
}

TEST(ParametersTest, SetByKeyAndByIndex) {
    ConvertSetting profile;
    // The two entries with the key vb show that the first match is the one changed; the second
    // must keep its text throughout.
    profile.parameters = {Param("vb", "list", {"2000", "1000", "500"}, "1000"),
                          Param("vb", "list", {"9"}, "second with the same key"),
                          Param("vol", "integer", {}, "0", "audio", "-100", "200")};
    // The result says whether the key was found, not whether the text was taken as given: 300 is
    // stored as the maximum, 200.
    EXPECT_TRUE(SetParameterByKey(profile, "vol", "300"));
    EXPECT_EQ(profile.parameters[2].value, "200");
    EXPECT_FALSE(SetParameterByKey(profile, "missing", "1"));

    EXPECT_TRUE(SetListParameterByIndex(profile, "vb", 0));
    EXPECT_EQ(profile.parameters[0].value, "2000");
    EXPECT_EQ(profile.parameters[1].value, "second with the same key");
    // One past the end and one before the start: the key is found, so the call reports true, but
    // the value stays.
    for (int outOfRange : {3, -1}) {
        EXPECT_TRUE(SetListParameterByIndex(profile, "vb", outOfRange));
        EXPECT_EQ(profile.parameters[0].value, "2000");
    }
    EXPECT_TRUE(SetListParameterByIndex(profile, "vol", 0));  // not a list: unchanged
    EXPECT_EQ(profile.parameters[2].value, "200");
    EXPECT_FALSE(SetListParameterByIndex(profile, "missing", 0));

    // The first of two equal entries counts, and the comparison is case sensitive, so "A" is not
    // found and gives -1.
    EXPECT_EQ(IndexOfValue({"a", "b", "b"}, "b"), 1);
    EXPECT_EQ(IndexOfValue({"a"}, "A"), -1);
}

TEST(ParametersTest, ReconcileQualityByPosition) {
    struct Case {
        const char* mine;
        const char* theirs;
        const char* expected;
    };
    // Lists of different bit rates: the same level keeps the first task's value.
    const Case cases[] = {{"1000", "800", "1000"}, {"1000", "1200", ""}, {"333", "333", ""}, {"", "800", ""}};
    for (const char* key : {"vb", "ab", "target"}) {
        for (const Case& c : cases) {
            ConvertSetting shown;
            ConvertSetting other;
            shown.parameters = {Param(key, "list", {"2000", "1000", "500"}, c.mine)};
            // Position 1 is 1000 in the first list and 800 here, so these two agree. 1200 is at
            // position 0 and therefore differs from 1000. 333 is in neither list and has no level,
            // so even two equal values give an empty result.
            other.parameters = {Param(key, "list", {"1200", "800", "400"}, c.theirs)};
            ReconcileProfiles(shown, other);
            ASSERT_EQ(shown.parameters.size(), 1u);
            EXPECT_EQ(shown.parameters[0].value, c.expected) << key << " " << c.mine << " " << c.theirs;
            EXPECT_EQ(shown.parameters[0].stepList.size(), 3u);  // quality lists are never narrowed
        }
    }
}

// The video-quality list of a constant-quality profile: name "vb", the encoder's
// quality option as key.
SubParameters QualityList(std::string key, std::vector<std::string> steps, std::string value) {
    SubParameters p = Param(std::move(key), "list", std::move(steps), std::move(value), "video");
    // Param has set the name to the key; the name is put back to "vb" so that the list is still
    // found as the video quality.
    p.name = "vb";
    return p;
}

TEST(ParametersTest, AQualityListIsChangedByTheVideoQualityKey) {
    ConvertSetting profile;
    profile.parameters = {Param("vcodec", "fixed", {}, "libx264", "video"),
                          QualityList("crf", {"18", "20", "23", "26", "29"}, "23")};
    // The index lookup reaches this list by its name as well as by its key, crf.
    // SetParameterByKey, used further down, goes by the key alone.
    EXPECT_TRUE(SetListParameterByIndex(profile, "vb", 0));
    EXPECT_EQ(profile.parameters[1].value, "18");
    EXPECT_TRUE(SetListParameterByIndex(profile, "crf", 4));
    EXPECT_EQ(profile.parameters[1].value, "29");
    // A value given by the key "vb" is a bit rate: it does not land in a CRF list.
    EXPECT_FALSE(SetParameterByKey(profile, "vb", "1500"));
    // A value set by key need not be one of the steps. 21 has no position in the list, so the loop
    // below first picks level 2 again.
    EXPECT_TRUE(SetParameterByKey(profile, "crf", "21"));
    EXPECT_EQ(profile.parameters[1].value, "21");

    // A quality list and a bit-rate list reconcile by level, both ways round.
    ConvertSetting rates;
    rates.parameters = {Param("vb", "list", {"4000", "2500", "1500", "1000", "700"}, "1500", "video")};
    // Level 2 is 1500 in the rates and 23 in the CRF list, so 23 stays. Level 1 is 2500, a
    // different position, and leaves the value empty.
    for (const auto& [level, expected] : {std::pair{2, "23"}, {1, ""}}) {
        ConvertSetting shown = profile;
        SetListParameterByIndex(shown, "vb", 2);
        SetListParameterByIndex(rates, "vb", level);
        ReconcileProfiles(shown, rates);
        ASSERT_EQ(shown.parameters.size(), 1u);  // vcodec is not in the other profile
        EXPECT_EQ(shown.parameters[0].value, expected) << level;
        ConvertSetting other = rates;
        ReconcileProfiles(other, shown);
        // The bit-rate list finds its partner although the keys differ, vb here and crf there;
        // matched by key alone it would be removed.
        EXPECT_EQ(other.parameters.size(), 1u);
    }
}

TEST(ParametersTest, ReconcileNarrowsListsRemovesMissingAndMarksMixed) {
    ConvertSetting shown;
    shown.parameters = {Param("s", "list", {"640x480", "320x240", "176x144"}, "320x240"),
                        Param("only_mine", "fixed", {}, "x"),
                        Param("vol", "integer", {}, "10"),
                        Param("vcodec", "fixed", {}, "mpeg4")};
    shown.parameters[0].displayList = {"big", "small", "tiny"};
    ConvertSetting other;
    other.parameters = {Param("vcodec", "fixed", {}, "mpeg4"), Param("vol", "integer", {}, "0"),
                        Param("s", "list", {"176x144", "320x240", "1280x720"}, "320x240")};
    ReconcileProfiles(shown, other);
    ASSERT_EQ(shown.parameters.size(), 3u);
    // The steps common to both lists, in the order of the first profile; the other one has them
    // the other way round.
    EXPECT_EQ(shown.parameters[0].stepList, (std::vector<std::string>{"320x240", "176x144"}));
    EXPECT_EQ(shown.parameters[0].displayList.size(), 3u);  // display texts are left alone
    EXPECT_EQ(shown.parameters[0].value, "320x240");
    // The entry only_mine is gone, so vol has moved from index 2 to 1 and vcodec from 3 to 2.
    EXPECT_EQ(shown.parameters[1].key, "vol");
    EXPECT_EQ(shown.parameters[1].value, "");  // different values: mixed
    EXPECT_EQ(shown.parameters[2].value, "mpeg4");

    // Index 2 of the other profile is its size list. 176x144 is still a common step, but the
    // chosen values now differ.
    other.parameters[2].value = "176x144";
    ReconcileProfiles(shown, other);
    EXPECT_EQ(shown.parameters[0].value, "");
}

ConvertSetting EstimateProfile(std::vector<SubParameters> params) {
    ConvertSetting profile;
    profile.parameters = std::move(params);
    return profile;
}

TEST(ParametersTest, EstimateOutputSize) {
    // Bytes for one minute, worked by hand: (video + audio + 100) bits/s x 60 s
    // x 1.1 (as a float: 1.100000023841858) / 8, rounded down, + 204800. For
    // vb 1000 and ab 128: 1128100 x 60 x 1.1 / 8 = 9306825.2, so 9511625.
    const std::int64_t minute = 60 * 1000000LL;
    struct Case {
        const char* what;
        ConvertSetting profile;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"vb and ab",
         EstimateProfile({Param("vb", "list", {}, "1000", "video"), Param("ab", "list", {}, "128", "audio")}),
         9511625},
        {"vb without ab", EstimateProfile({Param("vb", "list", {}, "768", "video")}), 6541625},
        {"vcd target", EstimateProfile({Param("target", "list", {}, "pal-vcd", "normal")}),
         11541125},
        {"svcd target", EstimateProfile({Param("target", "list", {}, "ntsc-svcd", "normal")}),
         18883625},
        {"dvd target with ab",
         EstimateProfile({Param("target", "list", {}, "pal-dvd", "normal"), Param("ab", "list", {}, "192", "audio")}),
         51289626},
        {"leading -dvd does not count", EstimateProfile({Param("target", "list", {}, "-dvd", "normal")}),
         11541125},
        {"vb in the wrong group is not the bit rate", EstimateProfile({Param("vb", "list", {}, "1000", "audio")}),
         7808825},
        {"size from the profile", EstimateProfile({Param("s", "list", {}, "320x240", "video")}),
         2106425},
        {"video disabled", EstimateProfile({Param("vn", "fixed", {}, "1"), Param("ab", "list", {}, "128", "audio")}),
         1261625},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EstimateOutputSize(c.profile, minute, 640, 480), c.expected) << c.what;
    }
    EXPECT_EQ(EstimateOutputSize(EstimateProfile({}), minute, 0, 0), 205625);

    // Quality levels: the encoder's bits per pixel at the encoded size, here x264's 0.04
    // bit per pixel at CRF 23 for 1920x1080 at 25 frames per second (2,073,600 bit/s,
    // plus 128 kbit/s of sound).
    ConvertSetting quality = EstimateProfile({Param("vcodec", "fixed", {}, "libx264", "video"),
                                              Param("s", "list", {}, "1920x1080", "video"),
                                              QualityList("crf", {}, "23"), Param("ab", "list", {}, "128", "audio")});
    EXPECT_EQ(EstimateOutputSize(quality, minute, 640, 480, 25.0), 18368825);
    // A copied stream counts with its source's rate: 1 Mbit/s of pictures copied, the
    // sound encoded; then 96 kbit/s of sound copied too.
    EXPECT_EQ(EstimateOutputSize(quality, minute, 640, 480, 25.0, {.video = 1000000}), 9511625);
    EXPECT_EQ(EstimateOutputSize(quality, minute, 640, 480, 25.0, {.video = 1000000, .audio = 96000}), 9247625);
    // Five CRF steps halve x264's bits; the frame rate counts less than proportionally.
    quality.parameters[2].value = "28";
    EXPECT_EQ(EstimateOutputSize(quality, minute, 640, 480, 25.0), 9815225);
    EXPECT_LT(EstimateOutputSize(quality, minute, 640, 480, 50.0), 18368825);
    // The source size when the profile keeps it: a 4K source costs more than a small one,
    // less than in proportion to its pixels.
    quality.parameters[1].value = "0x0";
    quality.parameters[3].value = "0";
    const std::int64_t big = EstimateOutputSize(quality, minute, 3840, 2160, 25.0) - 204800;
    const std::int64_t small = EstimateOutputSize(quality, minute, 320, 240, 25.0) - 204800;
    EXPECT_GT(big, 10 * small);
    EXPECT_LT(big, 108 * small);
    // An encoder without a model gets the rough estimate of 3 bits per pixel and second.
    quality.parameters[0].value = "someencoder";
    EXPECT_EQ(EstimateOutputSize(quality, minute, 320, 240), 2106425);
    // Hours of high bit rate need 64 bits.
    EXPECT_EQ(EstimateOutputSize(cases[4].profile, 10 * 3600 * 1000000LL, 0, 0), 30651100464);
}

TEST(ParametersTest, FrameSizeAbbreviations) {
    EXPECT_EQ(FrameSizeAbbreviations().size(), 37u);
    // Several abbreviations can share one size: ntsc-film below is also 352 wide. The reverse
    // lookup has to settle on one name for each size.
    EXPECT_EQ(SizeToAbbreviation(352, 240), "qntsc");
    EXPECT_EQ(SizeToAbbreviation(640, 480), "sntsc");
    EXPECT_EQ(SizeToAbbreviation(352, 288), "qpal");
    EXPECT_EQ(SizeToAbbreviation(852, 480), "wvga");
    EXPECT_EQ(SizeToAbbreviation(1920, 1080), "hd1080");
    EXPECT_EQ(SizeToAbbreviation(641, 480), "");
    int w = -1;
    int h = -1;
    EXPECT_TRUE(AbbreviationToSize("HD720", w, h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    EXPECT_TRUE(AbbreviationToSize("Ntsc-Film", w, h));
    EXPECT_EQ(w, 352);
    // The start of a known name is not enough for a match, and a failed lookup sets both numbers
    // to 0 instead of keeping the 1280 or 352 from before.
    EXPECT_FALSE(AbbreviationToSize("hd", w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(ParametersTest, SplitPresetsAreMegabyteMultiples) {
    // A megabyte is 1048576 bytes, but a gigabyte in these labels is 1000 of them: 1.4 GB is 1400
    // x 1048576 = 1468006400. The last entry does not fit in 32 bits.
    const std::pair<const char*, std::int64_t> expected[] = {
        {"210 MB", 220200960},   {"630 MB", 660602880},   {"700 MB", 734003200},    {"800 MB", 838860800},
        {"1 GB", 1048576000},    {"1.4 GB", 1468006400},  {"4.7 GB", 4928307200LL},
    };
    // An ASSERT, because the loop below indexes both tables with the same counter.
    ASSERT_EQ(SplitPresets().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_STREQ(SplitPresets()[i].label, expected[i].first);
        EXPECT_EQ(SplitPresets()[i].bytes, expected[i].second);
    }
}

}  // namespace
}  // namespace vidmill
