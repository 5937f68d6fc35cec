/*
 * Checks the parts of an update check that need neither server nor manager: reading a description
 * file into an offer, recognising version texts, choosing the release notes for a locale, mapping
 * a package name to a local path and deciding whether a check is due. Most tests run a table of
 * inputs with their expected results. Those that read a file write it to a temporary folder first
 * and overwrite it for the next input.
 */
#include "updates/UpdateDescription.h"
#include "updates/UpdateManager.h"
#include "updates/UpdatePaths.h"

#include "TempDir.h"
#include "UpdateFixtures.h"

#include <gtest/gtest.h>

namespace vidmill {
namespace {

using test::TempDir;
using test::WriteFileBytes;

// Compared only with what the reader returns; no setup file is hashed here.
constexpr const char* kSetupSha256 = "5f70bf18a086007016e948b04aed3b82103a36bea41755b6cddfaf10ace3c6ef";

TEST(UpdateDescriptionTest, OffersAnyOtherVersionAndPicksThePackageByTextOrder) {
    struct Case {
        const char* latest;
        const char* minVersion;
        int result;
        bool fullSetup;
    };
    const Case cases[] = {
        {"5.6.0.0", "5.0.0.0", 0, false},   // the running version: no update
        {"5.5.0.0", "5.0.0.0", 1, false},   // an older text is offered too
        {"5.7.0.0", "5.10.0.0", 1, false},  // "5.6" sorts after "5.1": partial
        {"5.7.0.0", "5.7.0.0", 1, true},    // below the minimum: full setup
        {"5.7.0.0", "5.6.0.0.1", 1, true},  // a prefix sorts first
        {"5.7.0.0", "", 1, false},
        {"5.6.0", "", 1, false},            // the whole text counts
        {"", "9.9", -1, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.latest) + " / " + c.minVersion);
        // Both sections are always present with different values, such as size 1 against 7, so the
        // offer shows which one was read.
        WriteFileBytes(dir / "update.ini",
                       test::DescriptionText(c.latest, c.minVersion, test::EntryFor("p.zip", "p")) +
                           "[FullSetup]\r\nURI=setup.exe\r\nMD5=def\r\nSize=7\r\nSHA256=" + kSetupSha256 + "\r\n");
        UpdateOffer offer;
        std::string reason;
        ASSERT_EQ(ReadUpdateDescription(dir / "update.ini", "5.6.0.0", offer, reason), c.result);
        if (c.result != 1) {
            continue;
        }
        EXPECT_EQ(offer.fullSetup, c.fullSetup);
        EXPECT_EQ(offer.packageUri, c.fullSetup ? "setup.exe" : "p.zip");
        EXPECT_EQ(offer.packageMd5, c.fullSetup ? "def" : test::EntryFor("p.zip", "p").md5);
        EXPECT_EQ(offer.packageSize, c.fullSetup ? 7 : 1);
        EXPECT_EQ(offer.packageSha256, c.fullSetup ? kSetupSha256 : test::EntryFor("p.zip", "p").sha256);
        EXPECT_EQ(offer.BuildDate, "2024-05-01");
        EXPECT_EQ(offer.Importance, 1);
    }
}

TEST(UpdateDescriptionTest, MissingFileOrImportanceGivesDefaults) {
    TempDir dir;
    UpdateOffer offer;
    std::string reason;
    EXPECT_EQ(ReadUpdateDescription(dir / "none.ini", "5.6.0.0", offer, reason), kDescriptionUnusable);
    const test::PackageEntry entry = test::EntryFor("p.zip", "p");
    // Lower-case names, plain line feeds and a missing MD5 are all accepted by the reader.
    WriteFileBytes(dir / "update.ini", "[updateinfo]\nlatestversion=6.0\n[partial]\nuri=p.zip\nsize=1\nsha256=" +
                                           entry.sha256 + "\n");
    ASSERT_EQ(ReadUpdateDescription(dir / "update.ini", "5.6.0.0", offer, reason), kDescriptionUpdate);
    EXPECT_EQ(offer.Importance, 0);
    // A missing expiry is only reported as 0 here. Refusing it is left to the rest of the check,
    // which ends in an error for such a description.
    EXPECT_EQ(offer.expires, 0);
    // Without the package's binding there is nothing to install.
    WriteFileBytes(dir / "update.ini", "[updateinfo]\nlatestversion=6.0\n");
    EXPECT_EQ(ReadUpdateDescription(dir / "update.ini", "5.6.0.0", offer, reason), kDescriptionRefused);
    EXPECT_FALSE(reason.empty());
}

TEST(UpdateDescriptionTest, TextsAreCutAt1024Characters) {
    TempDir dir;
    const std::string longText(1500, '0');
    WriteFileBytes(dir / "update.ini", test::DescriptionText("5.7.0.0", longText, test::EntryFor("p.zip", "p")));
    UpdateOffer offer;
    std::string reason;
    ASSERT_EQ(ReadUpdateDescription(dir / "update.ini", "5.6.0.0", offer, reason), kDescriptionUpdate);
    EXPECT_EQ(offer.MinVersion, std::string(1024, '0'));
    WriteFileBytes(dir / "update.ini",
                   test::DescriptionText("5.7.0.0", "5", test::EntryFor("p" + std::string(1100, 'p') + ".zip", "p")));
    // The name has 1 + 1100 + 4 = 1105 characters. It is shortened to 1024, losing its ending, and
    // the description is still accepted.
    ASSERT_EQ(ReadUpdateDescription(dir / "update.ini", "5.6.0.0", offer, reason), kDescriptionUpdate);
    EXPECT_EQ(offer.packageUri.size(), 1024u);
}

TEST(UpdateDescriptionTest, OnlyNumbersWithDotsAreVersions) {
    struct Case {
        const char* text;
        bool version;
    };
    // Accepted are one to four groups of digits with single dots between them and nothing before
    // or after. Nine digits in a group pass and ten do not.
    const Case cases[] = {
        {"5.7.0.0", true},       {"5", true},           {"123456789.0", true}, {"", false},
        {"9.9.9.9-evil", false}, {"5.7.0.0.1", false},  {"5..7", false},       {".5", false},
        {"5.", false},           {"1234567890", false}, {" 5.7", false},       {"5.8 beta", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsVersionText(c.text), c.version) << c.text;
    }
}

TEST(UpdateDescriptionTest, DescribeTextFollowsTheLocaleAndExpandsEscapes) {
    TempDir dir;
    const std::string file = (dir / "update.ini").string();
    WriteFileBytes(file, "[Describe]\r\n0x00=Fixes:\\n\\tfaster start\\x\r\n0x07=Neu:\\nschneller\r\n0x04=\r\n");
    // The entry is picked by the low byte of the locale: 0x0407 reads 0x07. For 0x0409 there is no
    // 0x09 entry and for 0x0804 the 0x04 entry is empty, so both fall back to 0x00. A tab escape
    // becomes four spaces, and an unknown escape stays as written.
    EXPECT_EQ(ReadUpdateDescribe(file, 0x0407), "Neu:\nschneller");
    EXPECT_EQ(ReadUpdateDescribe(file, 0x0409), "Fixes:\n    faster start\\x");
    EXPECT_EQ(ReadUpdateDescribe(file, 0x0804), "Fixes:\n    faster start\\x");  // empty entry

    // At most 4096 characters, counted before the escapes are expanded.
    WriteFileBytes(file, "[Describe]\r\n0x00=" + std::string(4094, 'a') + "\\n\\n\r\n");
    // The entry has 4094 + 4 = 4098 characters. Cutting at 4096 keeps the first "\n" escape and
    // drops the second, leaving 4095 characters after expansion.
    EXPECT_EQ(ReadUpdateDescribe(file, 0x0409), std::string(4094, 'a') + "\n");
    WriteFileBytes(file, "[Describe]\r\n0x00=" + std::string(5000, 'a') + "\r\n");
    EXPECT_EQ(ReadUpdateDescribe(file, 0x0409).size(), 4096u);
}

TEST(UpdatePathsTest, PackagesStayInTheUpdateFolderWithoutZip) {
    struct Case {
        const char* uri;
        const char* local;  // nullptr: refused
    };
    // The ending is dropped in either case of letters. Names are refused when they are empty or
    // absolute, climb out of the folder, or leave no file name, as ".zip" and "sub/" do.
    const Case cases[] = {
        {"vidmill-5.7.zip", "/p/update/vidmill-5.7"},
        {"Vidmill-5.7.ZIP", "/p/update/Vidmill-5.7"},
        {"setup-5.7.exe", "/p/update/setup-5.7.exe"},
        {"packages/v.zip", "/p/update/packages/v"},
        {"../evil.zip", nullptr},
        {"a/../../evil", nullptr},
        {"/etc/passwd", nullptr},
        {"", nullptr},
        {".zip", nullptr},
        {"sub/", nullptr},
        {"a/..", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        const auto local = LocalPackagePath("/p/update/", c.uri);
        // Stops the test on a mismatch, so c.local is not null when it is compared below.
        ASSERT_EQ(local.has_value(), c.local != nullptr);
        if (local) {
            EXPECT_EQ(local->string(), c.local);
        }
    }
}

TEST(UpdateScheduleTest, ChecksEveryTwelveHoursUnlessNever) {
    const std::int64_t now = 1'700'000'000;
    struct Case {
        int method;
        std::int64_t last;
        bool due;
    };
    // Twelve hours are 43,200 seconds, and a check is due only once more than that has passed, in
    // either direction. Method 2 is never due, even with no earlier check.
    const Case cases[] = {
        {0, 0, true},
        {1, now - 43'200, false},
        {1, now - 43'201, true},
        {1, now + 43'201, true},  // a clock set back counts too
        {0, now - 100, false},
        {2, 0, false},
    };
    for (const Case& c : cases) {
        UpdateSettings settings;
        settings.updatemethod = c.method;
        settings.lastupdate = static_cast<int>(c.last);
        EXPECT_EQ(IsUpdateCheckDue(settings, now), c.due) << c.method << " " << c.last;
    }
    // lastupdate keeps the low 32 bits: past 2038 the rule still holds.
    const std::int64_t later = (std::int64_t{1} << 32) + 1000;
    UpdateSettings settings;
    // later is 4,294,968,296, so the time 60 seconds before it is stored as 940. Subtracting that
    // from the full value would give over four billion seconds and a due check; within 32 bits the
    // difference is 1000 - 940 = 60.
    settings.lastupdate = static_cast<int>(static_cast<std::uint32_t>(later - 60));
    EXPECT_FALSE(IsUpdateCheckDue(settings, later));
}

}  // namespace
}  // namespace vidmill
