/*
 * Feeds single settings through a full load and save and checks what comes out. Each case writes a
 * file with one key, loads it over fresh defaults, saves to a second file and compares the element
 * found there. Refused texts must come back as the fallback and leave a log line; accepted ones
 * must come back in the program's own spelling with no log at all. Both tests share the fixture's
 * temporary folder, which holds the settings files and the log.
 */
#include "app/ProgramFolder.h"
#include "app/Settings.h"

#include "TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace vidmill {
namespace {

using test::ReadFileBytes;
using test::ReadLogText;
using test::TempDir;
using test::WriteFileBytes;

class SettingsCheckTest : public ::testing::Test {
protected:
    // The videos folder and the locale feed the defaults for the paths and the language, so both
    // are pinned to make the expected elements the same on every machine. The program folder
    // decides where log.txt is written.
    void SetUp() override {
        setenv("XDG_VIDEOS_DIR", dir.path().c_str(), 1);
        setenv("LC_ALL", "C", 1);
        SetProgramFolder(dir.path());
    }
    void TearDown() override { SetProgramFolder({}); }

    // Loads a file holding the one key with the text, saves every value into a new
    // file and gives back the key's element as saved there.
    std::string ValueAfterLoading(const std::string& section, const std::string& key, const std::string& text) {
        // The text goes in unescaped, so a case must not contain "<" or "&", which would change
        // the XML itself.
        WriteFileBytes(dir / "Vidmill.xml",
                       "<Marvane><" + section + "><" + key + ">" + text + "</" + key + "></" + section + "></Marvane>");
        AppSettings app;
        UpdateSettings update;
        ResetSettings(app, update);
        EXPECT_EQ(LoadSettings(dir / "Vidmill.xml", app, update), SettingsFileState::kLoaded);
        // Saving keeps what an existing file holds, so a leftover from the previous case could mix
        // with this result.
        std::filesystem::remove(dir / "saved.xml");
        EXPECT_TRUE(SaveSettings(dir / "saved.xml", app, update));
        const std::string saved = ReadFileBytes(dir / "saved.xml");
        // The search leaves out the closing ">" so that an empty element such as <updatefile/> is
        // found too. The cut ends at the carriage return, which drops the line end; the tabs in
        // front are already skipped.
        const size_t begin = saved.find("<" + key);
        return begin == std::string::npos ? "" : saved.substr(begin, saved.find('\r', begin) - begin);
    }

    TempDir dir;
};

// Every key read from the file takes only values the program itself stores: anything
// else (out of range, not a number, empty) gives the default and a log line naming the
// key and the value.
TEST_F(SettingsCheckTest, ValuesTheProgramNeverStoresGiveTheDefault) {
    struct Case {
        const char* section;
        const char* key;
        std::string fallback;  // the element as saved after a refused value
        std::vector<std::string> refused;
    };
    const std::string videos = dir.path().string();
    // A fallback is what loading gives after a refusal, which can differ from a fresh file:
    // skinstyle becomes normal and skincolor 0, where fresh defaults write simple and 4. The
    // updatemethod fallback is 1 because autoupdate is on. Near misses matter most: max_tasks
    // takes 1 to 9, so 0 and 10 are refused, and "1x" shows that the whole text must be a number.
    // An empty updatefile or updatever is not listed, as empty is their default.
    const std::vector<Case> cases = {
        {"Basic", "showmenu", "<showmenu>false</showmenu>", {"2", "yes", ""}},
        {"Basic", "autoupdate", "<autoupdate>true</autoupdate>", {"-1", "no", ""}},
        {"Basic", "istray", "<istray>true</istray>", {"0", "x", ""}},
        {"Basic", "snap_path", "<snap_path>" + videos + "</snap_path>", {"relative/dir", "12", ""}},
        {"Basic", "background", "<background>false</background>", {"99", "on", ""}},
        {"Basic", "del_uncompleted", "<del_uncompleted>true</del_uncompleted>", {"7", "off", ""}},
        {"Basic", "action_completed", "<action_completed>0</action_completed>", {"3", "-1", "x", "1x", ""}},
        {"Basic", "max_tasks", "<max_tasks>3</max_tasks>", {"99999999999", "0", "10", "x", "5 tasks", ""}},
        {"Basic", "voice_enable", "<voice_enable>true</voice_enable>", {"5", "mute", ""}},
        {"Basic", "voice_volume", "<voice_volume>80</voice_volume>", {"101", "-5", "loud", ""}},
        {"Basic", "skinstyle", "<skinstyle>normal</skinstyle>", {"Aroma", "7", ""}},
        {"Basic", "skincolor", "<skincolor>0</skincolor>", {"9", "-1", "red", ""}},
        {"Basic", "language", "<language>English</language>", {""}},
        {"Basic", "output_path", "<output_path>" + videos + "</output_path>", {"out", "3", ""}},
        {"Basic", "param_sel", "<param_sel>DivX Movie</param_sel>", {""}},
        {"Basic", "mainwndpos", "<mainwndpos>-1, -1, -1, -1</mainwndpos>",
         {"10, 20, 300", "300, 20, 10, 400", "0, 0, 999999, 600", "a, b, c, d", "1, 2, 3, 4, 5", ""}},
        {"Basic", "mainwndstate", "<mainwndstate>0</mainwndstate>", {"2", "-1", "max", ""}},
        {"Update", "updatemethod", "<updatemethod>1</updatemethod>", {"3", "-1", "auto", ""}},
        {"Update", "updatetype", "<updatetype>0</updatetype>", {"-1", "99999999999", "full", ""}},
        {"Update", "lastupdate", "<lastupdate>0</lastupdate>", {"99999999999", "yesterday", ""}},
        {"Update", "updatefile", "<updatefile/>", {"../../etc/passwd", "/tmp/p.zip"}},
        {"Update", "updatever", "<updatever/>", {"5.x", "1..2", "-3"}},
        {"Update", "updateserver", "<updateserver>https://vidmill.example.org/update/</updateserver>",
         {"ftp://host/", "12", ""}},
    };
    for (const Case& c : cases) {
        for (const std::string& text : c.refused) {
            SCOPED_TRACE(std::string(c.key) + " = '" + text + "'");
            // Starting without a log ensures that the line found below comes from this text and
            // not from an earlier one.
            std::filesystem::remove(dir / "log.txt");
            EXPECT_EQ(ValueAfterLoading(c.section, c.key, text), c.fallback);
            EXPECT_NE(ReadLogText(dir / "log.txt").find(std::string(c.key) + " holds \"" + text + "\""),
                      std::string::npos);
        }
    }
}

// The limits themselves, blanks around numbers, and the other forms the program or a
// person writes are taken as they are, without a log line.
TEST_F(SettingsCheckTest, ValuesTheProgramStoresAreTaken) {
    struct Case {
        const char* section;
        const char* key;
        const char* text;
        const char* saved;
    };
    // Accepted text is saved in normal form, not as typed: " 9 " becomes 9, "+100" becomes 100,
    // "FALSE" becomes false, and the window position may use "/", ":" or a tab between its numbers
    // but is saved with commas. Only the booleans forgive case; "Aroma" is refused in the test
    // above while "aroma" is taken here.
    const Case cases[] = {
        {"Basic", "max_tasks", "1", "<max_tasks>1</max_tasks>"},
        {"Basic", "max_tasks", " 9 ", "<max_tasks>9</max_tasks>"},
        {"Basic", "action_completed", "2", "<action_completed>2</action_completed>"},
        {"Basic", "voice_volume", "0", "<voice_volume>0</voice_volume>"},
        {"Basic", "voice_volume", "+100", "<voice_volume>100</voice_volume>"},
        {"Basic", "skincolor", "8", "<skincolor>8</skincolor>"},
        {"Basic", "istray", "FALSE", "<istray>false</istray>"},
        {"Basic", "skinstyle", "aroma", "<skinstyle>aroma</skinstyle>"},
        {"Basic", "snap_path", "/srv/snaps", "<snap_path>/srv/snaps</snap_path>"},
        {"Basic", "mainwndpos", "-8/-8:1928\t1048", "<mainwndpos>-8, -8, 1928, 1048</mainwndpos>"},
        {"Basic", "mainwndstate", "1", "<mainwndstate>1</mainwndstate>"},
        {"Update", "lastupdate", "-1", "<lastupdate>-1</lastupdate>"},
        {"Update", "updatefile", "pkg/vidmill-5.7.zip", "<updatefile>pkg/vidmill-5.7.zip</updatefile>"},
        {"Update", "updatever", "5.7.0.1", "<updatever>5.7.0.1</updatever>"},
        {"Update", "updateserver", "http://127.0.0.1:8080/u/", "<updateserver>http://127.0.0.1:8080/u/</updateserver>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.text + "'");
        EXPECT_EQ(ValueAfterLoading(c.section, c.key, c.text), c.saved);
    }
    // The log is not removed between cases, so this one check covers them all: a single complaint
    // would have left the file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
}

}  // namespace
}  // namespace vidmill
