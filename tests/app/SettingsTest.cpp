/*
 * Checks how the settings file is written, read and repaired, by comparing its exact bytes and the
 * fields loaded from it. The fixture first fixes the environment that the defaults depend on, then
 * fills both settings structs with those defaults; the tests pass them through LoadSettings and
 * SaveSettings on a file in a temporary folder. DefaultFile builds the bytes expected of a save
 * from defaults. Loading also sets process-wide values, so the test that changes them puts them
 * back.
 */
#include "app/ProcessFlags.h"
#include "app/ProgramFolder.h"
#include "app/Settings.h"

#include "TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace vidmill {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The settings file written from defaults, with the videos folder given.
std::string DefaultFile(const std::string& videos) {
    // Bytes are compared exactly, so the CRLF line ends, the tabs and the order of the elements
    // are all part of the expected result.
    std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Marvane>\r\n\t<Basic>\r\n";
    const char* lines[] = {
        "<showmenu>false</showmenu>", "<autoupdate>true</autoupdate>", "<istray>true</istray>",
        "<snap_path>VIDEOS</snap_path>", "<background>false</background>",
        "<del_uncompleted>true</del_uncompleted>", "<deinterlace>true</deinterlace>",
        "<copy_streams>true</copy_streams>",
        "<action_completed>0</action_completed>",
        "<max_tasks>3</max_tasks>", "<voice_enable>true</voice_enable>", "<voice_volume>80</voice_volume>",
        "<skinstyle>simple</skinstyle>", "<skincolor>4</skincolor>", "<language>English</language>",
        "<output_path>VIDEOS</output_path>", "<param_sel>DivX Movie</param_sel>",
        "<mainwndpos>-1, -1, -1, -1</mainwndpos>", "<mainwndstate>0</mainwndstate>",
    };
    for (std::string line : lines) {
        // Only snap_path and output_path hold the placeholder; the 6 is the length of "VIDEOS".
        if (const size_t at = line.find("VIDEOS"); at != std::string::npos) {
            line.replace(at, 6, videos);
        }
        file += "\t\t" + line + "\r\n";
    }
    // The updatemethod here is 0 although autoupdate is true: 0 is the reset value, and a
    // successful load is what brings it in line with autoupdate. Empty strings are expected as
    // self-closed elements, such as updatefile.
    file += "\t</Basic>\r\n\t<Update>\r\n\t\t<updatemethod>0</updatemethod>\r\n\t\t<curversion>5.6.0.0</curversion>\r\n"
            "\t\t<updatetype>0</updatetype>\r\n\t\t<lastupdate>0</lastupdate>\r\n\t\t<updatefile/>\r\n"
            "\t\t<updatever/>\r\n\t\t<updateserver>https://vidmill.example.org/update/</updateserver>\r\n"
            "\t</Update>\r\n</Marvane>\r\n";
    return file;
}

class SettingsTest : public ::testing::Test {
protected:
    // The order matters: ResetSettings takes the videos folder and the language from the
    // environment, so both variables are set before it runs. With the videos folder inside the
    // temporary one and the C locale, the defaults become that path and "English" whatever the
    // user's own setup is.
    void SetUp() override {
        setenv("XDG_VIDEOS_DIR", dir.path().c_str(), 1);
        setenv("LC_ALL", "C", 1);
        SetProgramFolder(dir.path());
        ResetSettings(app, update);
    }
    // Runs before the members are destroyed, so the program folder no longer points at the
    // temporary folder when that is removed.
    void TearDown() override { SetProgramFolder({}); }
    std::filesystem::path file() const { return dir / "Vidmill.xml"; }

    TempDir dir;
    AppSettings app;
    UpdateSettings update;
};

// The whole round trip from no file: a load that finds nothing leaves the defaults as they are,
// the save creates the file, and a second pair of structs reads it back.
TEST_F(SettingsTest, DefaultsAreWrittenInOrderAndLayout) {
    EXPECT_EQ(LoadSettings(file(), app, update), SettingsFileState::kMissing);
    ASSERT_TRUE(SaveSettings(file(), app, update));
    EXPECT_EQ(ReadFileBytes(file()), DefaultFile(dir.path().string()));

    // These are not passed to ResetSettings, so the folder expected in snap_path has to come from
    // the file just written.
    AppSettings reread;
    UpdateSettings rereadUpdate;
    ASSERT_EQ(LoadSettings(file(), reread, rereadUpdate), SettingsFileState::kLoaded);
    EXPECT_EQ(reread.snap_path, dir.path().string());
    EXPECT_EQ(reread.mainwndpos, (IntRect{-1, -1, -1, -1}));
    // The file says 0. A load that succeeds derives the value from autoupdate instead of keeping
    // what was stored.
    EXPECT_EQ(rereadUpdate.updatemethod, 1);  // autoupdate is on
}

// Each case loads a Basic section with just a few elements. Missing elements and unreadable
// numbers keep the value the struct had before, while values outside the permitted set get a fixed
// fallback that is not always the default: a bad skincolor becomes 0, though the default is 4.
TEST_F(SettingsTest, ValuesAreReadAndRepaired) {
    struct Case {
        const char* basic;
        void (*check)(const AppSettings&);
    };
    // Booleans ignore case, but skin names do not: "Aroma" falls back to "normal" while "aroma" is
    // kept. A window position takes spaces or commas between its numbers but needs all four; with
    // three, none is used and all become -1. An empty language becomes "English", not the locale's
    // language.
    const Case cases[] = {
        {"<istray>TRUE</istray><showmenu>1</showmenu>",
         [](const AppSettings& s) { EXPECT_TRUE(s.istray); EXPECT_FALSE(s.showmenu); }},
        {"<istray>false</istray>", [](const AppSettings& s) { EXPECT_FALSE(s.istray); }},
        {"<voice_volume>55</voice_volume>", [](const AppSettings& s) { EXPECT_EQ(s.max_tasks, 3); EXPECT_EQ(s.voice_volume, 55); }},
        {"<max_tasks>x</max_tasks>", [](const AppSettings& s) { EXPECT_EQ(s.max_tasks, 3); }},
        {"<skinstyle>Aroma</skinstyle><skincolor>9</skincolor>",
         [](const AppSettings& s) { EXPECT_EQ(s.skinstyle, "normal"); EXPECT_EQ(s.skincolor, 0); }},
        {"<skinstyle>aroma</skinstyle><skincolor>-1</skincolor>",
         [](const AppSettings& s) { EXPECT_EQ(s.skinstyle, "aroma"); EXPECT_EQ(s.skincolor, 0); }},
        {"<language></language>", [](const AppSettings& s) { EXPECT_EQ(s.language, "English"); }},
        {"<language>deutsch</language><param_sel>iPod Video</param_sel>",
         [](const AppSettings& s) { EXPECT_EQ(s.language, "deutsch"); EXPECT_EQ(s.param_sel, "iPod Video"); }},
        {"<mainwndpos>10 20 300 400</mainwndpos>",
         [](const AppSettings& s) { EXPECT_EQ(s.mainwndpos, (IntRect{10, 20, 300, 400})); }},
        {"<mainwndpos>10, 20, 300</mainwndpos>",
         [](const AppSettings& s) { EXPECT_EQ(s.mainwndpos, (IntRect{-1, -1, -1, -1})); }},
    };
    for (const Case& c : cases) {
        WriteFileBytes(file(), std::string("<Marvane><Basic>") + c.basic + "</Basic></Marvane>");
        AppSettings s;
        UpdateSettings u;
        ResetSettings(s, u);
        // Set after the reset and before the load, with a value that no case contains, so that a
        // language left untouched can be told from one the load replaced by "English".
        s.language = "Français";  // stands for the locale default
        ASSERT_EQ(LoadSettings(file(), s, u), SettingsFileState::kLoaded) << c.basic;
        SCOPED_TRACE(c.basic);
        c.check(s);
        // Without a language element the load must leave the preset alone; the cases that have one
        // check the result themselves.
        if (std::string(c.basic).find("<language>") == std::string::npos) {
            EXPECT_EQ(s.language, "Français");
        }
    }
}

TEST_F(SettingsTest, ProcessWideCopiesFollowTheFile) {
    constexpr const char* kKey = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    WriteFileBytes(file(), "<Marvane><Basic><max_tasks>5</max_tasks><background>true</background>"
                           "<autoupdate>false</autoupdate></Basic><Update><updatemethod>1</updatemethod>"
                           "<curversion>9.9</curversion><lastupdate>1700000000</lastupdate><updatekey>" + std::string(kKey) + "</updatekey>"
                           "</Update></Marvane>");
    ASSERT_EQ(LoadSettings(file(), app, update), SettingsFileState::kLoaded);
    EXPECT_EQ(g_maxTasks.load(), 5);
    EXPECT_TRUE(g_background.load());
    EXPECT_EQ(update.updatemethod, 0);
    EXPECT_EQ(update.curversion, "5.6.0.0");
    EXPECT_EQ(update.lastupdate, 1700000000);
    // The globals outlive the fixture, so they go back to the default values for the tests that
    // run later in this process.
    g_background.store(false);
    g_maxTasks.store(3);
}

TEST_F(SettingsTest, UnknownElementsSurviveAndForeignRootsAreReplaced) {
    WriteFileBytes(file(), "<Marvane><Extra a=\"1\">keep</Extra><Basic><max_tasks>2</max_tasks><future>x</future>"
                           "</Basic></Marvane>");
    ASSERT_EQ(LoadSettings(file(), app, update), SettingsFileState::kLoaded);
    ASSERT_TRUE(SaveSettings(file(), app, update));
    const std::string saved = ReadFileBytes(file());
    EXPECT_NE(saved.find("\t<Extra a=\"1\">keep</Extra>\r\n"), std::string::npos);
    // Elements already in the file keep their place and missing ones are added behind them. Here
    // max_tasks and future come first, then showmenu, the first default that was missing.
    EXPECT_NE(saved.find("\t\t<future>x</future>\r\n\t\t<showmenu>"), std::string::npos);
    EXPECT_NE(saved.find("<max_tasks>2</max_tasks>"), std::string::npos);

    // A well-formed file under another root counts as loaded, but nothing in it is used: max_tasks
    // stays 3, not 7. The save then replaces the whole document.
    WriteFileBytes(file(), "<Other><Basic><max_tasks>7</max_tasks></Basic></Other>");
    // A load keeps the old value of an element it does not find, so without this reset the 2
    // loaded above could remain in max_tasks.
    ResetSettings(app, update);
    ASSERT_EQ(LoadSettings(file(), app, update), SettingsFileState::kLoaded);
    EXPECT_EQ(app.max_tasks, 3);
    ASSERT_TRUE(SaveSettings(file(), app, update));
    // Loading turned updatemethod on, as autoupdate is.
    std::string expected = DefaultFile(dir.path().string());
    // The 15 is the length of "<updatemethod>0", so just that digit changes.
    expected.replace(expected.find("<updatemethod>0"), 15, "<updatemethod>1");
    EXPECT_EQ(ReadFileBytes(file()), expected);
}

// A file that cannot be parsed blocks the save too, so its bytes stay available for recovery
// instead of being overwritten with defaults.
TEST_F(SettingsTest, DamagedFilesAreLeftAlone) {
    WriteFileBytes(file(), "<Marvane><Basic>");
    EXPECT_EQ(LoadSettings(file(), app, update), SettingsFileState::kDamaged);
    EXPECT_FALSE(SaveSettings(file(), app, update));
    EXPECT_EQ(ReadFileBytes(file()), "<Marvane><Basic>");

    // An empty file holds nothing to lose: it is replaced by a full one.
    WriteFileBytes(file(), "");
    EXPECT_EQ(LoadSettings(file(), app, update), SettingsFileState::kMissing);
    ASSERT_TRUE(SaveSettings(file(), app, update));
    // updatemethod is still 0 here: neither the damaged nor the missing result made the load
    // adjust it.
    EXPECT_EQ(ReadFileBytes(file()), DefaultFile(dir.path().string()));

    // The save does not create missing folders; it reports failure.
    EXPECT_FALSE(SaveSettings(dir / "missing" / "Vidmill.xml", app, update));
}

}  // namespace
}  // namespace vidmill
