/*
 * Drives VidmillCore through start-up and shut-down in a temporary program folder and checks what
 * is left behind: Vidmill.xml, log.txt, the catalogue and the order in which hooks ran. The
 * fixture points the process-wide program folder at that directory and writes a small catalogue,
 * because Start() fails without profiles. Tests put their settings, language or profile files in
 * place before Start(), which reads them, and look for saved settings after ExitInstance().
 */
#include "app/ProgramFolder.h"
#include "core/TaskTextHook.h"
#include "core/VidmillCore.h"

#include "TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace vidmill {
namespace {

using test::ReadFileBytes;
using test::ReadLogText;
using test::TempDir;
using test::WriteFileBytes;

class VidmillCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument replaces a value that is already set, so results do not depend on the
        // video folder or locale of the user running the tests.
        setenv("XDG_VIDEOS_DIR", dir.path().c_str(), 1);
        setenv("LC_ALL", "C", 1);
        SetProgramFolder(dir.path());
        // The default settings ask for "DivX Movie". It stands second, so choosing it by name can
        // be told from falling back to the first profile.
        WriteCatalogue("<group name=\"g1\"><p name=\"first\"/><p name=\"DivX Movie\"/></group>");
    }
    // A catalogue of one group file in the program folder's "profiles".
    void WriteCatalogue(const std::string& group) {
        // An existing folder is no error here, so a test can call this again to replace the
        // catalogue from SetUp.
        std::filesystem::create_directories(dir / "profiles");
        WriteFileBytes(dir / "profiles" / "menu.xml", "<items><item filename=\"g1.xml\"/></items>");
        WriteFileBytes(dir / "profiles" / "g1.xml", "<profiles>" + group + "</profiles>");
    }
    // Runs before the dir member is destroyed, so the global program folder does not go on naming
    // a deleted directory.
    void TearDown() override { SetProgramFolder({}); }
    TempDir dir;
};

TEST_F(VidmillCoreTest, FirstStartWritesDefaultsAndLogBanner) {
    VidmillCore core;
    ASSERT_TRUE(core.Start());
    const std::string settings = ReadFileBytes(dir / "Vidmill.xml");
    // Start() alone has to write the file; ExitInstance() has not run yet. The line ends and tabs
    // are part of the comparison.
    EXPECT_TRUE(settings.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Marvane>\r\n\t<Basic>\r\n"
                                     "\t\t<showmenu>false</showmenu>\r\n"));
    EXPECT_EQ(core.iniPath(), dir.folder() + "Vidmill.ini");

    const std::string log = ReadLogText(dir / "log.txt");
    EXPECT_TRUE(log.starts_with(std::string(50, '/') + "\n// Vidmill started on ")) << log;

    // Differs from the default of 3, so finding 6 in the file below proves that ExitInstance()
    // wrote the changed value.
    core.settings().max_tasks = 6;
    EXPECT_EQ(core.ExitInstance(), 0);
    EXPECT_NE(ReadFileBytes(dir / "Vidmill.xml").find("<max_tasks>6</max_tasks>"), std::string::npos);
    // The steps are logged in this order even though no hooks were passed in.
    EXPECT_TRUE(ReadLogText(dir / "log.txt").ends_with(
        "do ExitInstance!\nCVideoManager remove all!\nCVideoManager DeleteTempFiles!\nsave_config!\n"
        "release download!\nclear_inst_all!\nXTPSkinManager()->RemoveAll()!\n"));

    // A second run appends to the log.
    const std::string logAtExit = ReadLogText(dir / "log.txt");
    VidmillCore again;
    ASSERT_TRUE(again.Start());
    EXPECT_EQ(again.settings().max_tasks, 6);
    const std::string log2 = ReadLogText(dir / "log.txt");
    EXPECT_TRUE(log2.starts_with(logAtExit));
    EXPECT_GT(log2.size(), logAtExit.size());
}

TEST_F(VidmillCoreTest, ShutdownRunsHooksInOrder) {
    VidmillCore core;
    ASSERT_TRUE(core.Start());
    std::string order;
    VidmillCore::ShutdownHooks hooks;
    hooks.removeAllTasks = [&] { order += "tasks,"; };
    hooks.deleteTempFiles = [&] { order += "temp,"; };
    hooks.releaseDownload = [&] { order += "download,"; };
    hooks.unloadSkin = [&] { order += "skin,"; };
    EXPECT_EQ(core.ExitInstance(hooks), 0);
    EXPECT_EQ(order, "tasks,temp,download,skin,");

    core.settings().skinstyle = "normal";
    order.clear();
    // The throw comes after the settings were saved, as the log tail shows. ExitInstance() turns
    // it into -1 instead of letting it escape, and the skin hook, next in line, is not reached.
    hooks.releaseDownload = [] { throw std::runtime_error("boom"); };
    EXPECT_EQ(core.ExitInstance(hooks), -1);
    EXPECT_EQ(order, "tasks,temp,");
    EXPECT_TRUE(ReadLogText(dir / "log.txt").ends_with("save_config!\noccer exception!\n"));
}

// Receives what the task text hook passes on.
std::string g_hookText;
// A plain function can capture nothing, so the text is collected in a global, which the test
// clears before use.
void RecordTaskText(int jobId, const char* text) { g_hookText += std::to_string(jobId) + ":" + text + ";"; }

TEST_F(VidmillCoreTest, ShutdownEmptiesTheTaskTextHook) {
    VidmillCore core;
    ASSERT_TRUE(core.Start());
    g_hookText.clear();
    TaskTextHook(1025, "dropped before the front end sets the hook");
    SetTaskTextHook(RecordTaskText);
    TaskTextHook(1025, "frame=1");
    EXPECT_EQ(core.ExitInstance(), 0);
    // ExitInstance() has removed the hook, so this text goes nowhere, just like the one sent
    // before the hook was set. Only the middle call is recorded.
    TaskTextHook(1026, "after shut-down");
    EXPECT_EQ(g_hookText, "1025:frame=1;");
}

TEST_F(VidmillCoreTest, UpdateHandOverRunsBetweenLanguagesAndProfiles) {
    // The first two fields are what the hooks return. The other two are what is expected: the
    // result of Start(), and whether the value set inside the hook reached the file.
    struct Case {
        bool commandLine;
        bool pending;
        bool started;
        bool saved;
    };
    // Update options are acted on and saved; otherwise a pending update ends start-up.
    const Case cases[] = {{true, true, true, true}, {false, true, false, false}, {false, false, true, false}};
    for (const Case& c : cases) {
        // Each case starts again from 5, so a 7 in the file can only have been saved by that case.
        WriteFileBytes(dir / "Vidmill.xml", "<Marvane><Basic><max_tasks>5</max_tasks></Basic></Marvane>");
        VidmillCore core;
        std::string order;
        VidmillCore::StartupHooks hooks;
        hooks.handleUpdateCommandLine = [&] {
            order += "cmdline,";
            // Changed in all three cases, but saved only where the hook returns true. The third
            // case starts normally and still leaves 5 in the file.
            core.settings().max_tasks = 7;
            return c.commandLine;
        };
        hooks.applyPendingUpdate = [&] {
            // An empty catalogue shows that the profiles are not loaded yet. If they were,
            // "pending-late," would break the comparison of the order below.
            order += core.catalogue().empty() ? "pending," : "pending-late,";
            return c.pending;
        };
        EXPECT_EQ(core.Start(hooks), c.started);
        // When the command line was handled, the pending hook is not called at all, even though it
        // would have returned true in the first case.
        EXPECT_EQ(order, c.commandLine ? "cmdline," : "cmdline,pending,");
        const bool saved = ReadFileBytes(dir / "Vidmill.xml").find("<max_tasks>7</max_tasks>") != std::string::npos;
        EXPECT_EQ(saved, c.saved);
    }
}

TEST_F(VidmillCoreTest, LanguageFromSettingsIsSelected) {
    std::filesystem::create_directory(dir / "lang");
    WriteFileBytes(dir / "lang" / "de.xml",
                   "<langfile><langinfo><name>deutsch</name></langinfo><language><k>Ja</k></language></langfile>");
    // The capitals differ from the file's "deutsch": the match ignores case, and the setting keeps
    // its own spelling instead of taking over the file's.
    WriteFileBytes(dir / "Vidmill.xml", "<Marvane><Basic><language>DEUTSCH</language></Basic></Marvane>");
    VidmillCore core;
    ASSERT_TRUE(core.Start());
    EXPECT_EQ(core.languages().GetText("k"), "Ja");
    EXPECT_EQ(core.settings().language, "DEUTSCH");
}

TEST_F(VidmillCoreTest, CurrentProfileComesFromParamSel) {
    struct Case {
        const char* paramSel;
        const char* expected;
    };
    // The default names "DivX Movie"; a name no profile has falls back to the first.
    const Case cases[] = {{nullptr, "DivX Movie"}, {"divx movie", "first"}, {"gone", "first"}};
    for (const Case& c : cases) {
        // The null case has to come first. It relies on there being no settings file yet, and each
        // pass leaves one behind. "divx movie" shows that profile names, unlike language names,
        // match with regard to case.
        if (c.paramSel != nullptr) {
            WriteFileBytes(dir / "Vidmill.xml",
                           std::string("<Marvane><Basic><param_sel>") + c.paramSel + "</param_sel></Basic></Marvane>");
        }
        VidmillCore core;
        ASSERT_TRUE(core.Start());
        EXPECT_EQ(core.currentProfile().name, c.expected);
        ASSERT_EQ(core.catalogue().size(), 1u);
        EXPECT_EQ(core.ExitInstance(), 0);
        EXPECT_TRUE(core.catalogue().empty());
    }
}

TEST_F(VidmillCoreTest, EmptyCatalogueFailsStartUpWithTheLoadFailedText) {
    std::filesystem::create_directory(dir / "lang");
    WriteFileBytes(dir / "lang" / "en.xml",
                   "<langfile><langinfo><name>English</name></langinfo>"
                   "<language><app_load_failed>No profiles</app_load_failed></language></langfile>");
    // Names the language whose file holds the error text. That text can only appear in
    // startupError() if languages are loaded before the catalogue fails.
    WriteFileBytes(dir / "Vidmill.xml", "<Marvane><Basic><language>English</language></Basic></Marvane>");
    // A first group without profiles, a profile file without a group, no catalogue at all.
    const char* groups[] = {"<group name=\"empty\"/>", ""};
    for (const char* group : groups) {
        WriteCatalogue(group);
        VidmillCore core;
        EXPECT_FALSE(core.Start()) << group;
        EXPECT_EQ(core.startupError(), "No profiles");
    }
    // Settings and language files stay in place, so the missing catalogue is what makes this start
    // fail.
    std::filesystem::remove_all(dir / "profiles");
    VidmillCore core;
    EXPECT_FALSE(core.Start());
    EXPECT_TRUE(ReadLogText(dir / "log.txt").ends_with("do_some_init failed!\n"));
}

// Damaged settings files are moved aside at start and reported; defaults take their
// place and the log names where the old file went.
TEST_F(VidmillCoreTest, DamagedSettingsFilesAreKeptAsideAtStart) {
    WriteFileBytes(dir / "Vidmill.xml", "<Marvane><Basic><max_tasks>4</max_tasks><langu");
    // Occupies the first name for a kept file, so the new one must move on to ".2" and leave this
    // one untouched.
    WriteFileBytes(dir / "Vidmill.xml.damaged", "earlier");
    // The length is given because the text contains a zero byte, where a plain C string would end:
    // 11 for the section, 2 for the line end, 6 for "0=/srv" and 2 control bytes make 21.
    WriteFileBytes(dir / "Vidmill.ini", std::string("[OutputDir]\r\n0=/srv\0\x01", 21));
    VidmillCore core;
    ASSERT_TRUE(core.Start());
    ASSERT_EQ(core.damagedFilesKept().size(), 2u);
    EXPECT_EQ(core.damagedFilesKept()[0].file, dir / "Vidmill.xml");
    EXPECT_EQ(core.damagedFilesKept()[0].keptAs, dir / "Vidmill.xml.damaged.2");
    EXPECT_EQ(core.damagedFilesKept()[1].keptAs, dir / "Vidmill.ini.damaged");
    EXPECT_EQ(ReadFileBytes(dir / "Vidmill.xml.damaged"), "earlier");
    EXPECT_EQ(ReadFileBytes(dir / "Vidmill.xml.damaged.2"), "<Marvane><Basic><max_tasks>4</max_tasks><langu");
    EXPECT_FALSE(std::filesystem::exists(dir / "Vidmill.ini"));
    // The default 3, not the 4 that could still be read in the damaged file: nothing is salvaged
    // from it.
    EXPECT_NE(ReadFileBytes(dir / "Vidmill.xml").find("<max_tasks>3</max_tasks>"), std::string::npos);
    EXPECT_NE(ReadLogText(dir / "log.txt").find("it was kept as " + dir.folder() + "Vidmill.xml.damaged.2"),
              std::string::npos);

    VidmillCore again;
    ASSERT_TRUE(again.Start());
    // The first start left a sound Vidmill.xml and no Vidmill.ini, so the second has nothing to
    // move aside.
    EXPECT_TRUE(again.damagedFilesKept().empty());
}

// The command-line program running beside the window program saves at its exit only
// what it changed: the window program's changes made meanwhile stay.
TEST_F(VidmillCoreTest, ExitSavesOnlyWhatThisProgramChanged) {
    VidmillCore window;
    ASSERT_TRUE(window.Start());
    // Started before the window program changes anything, so this core holds the old values.
    VidmillCore cli;
    ASSERT_TRUE(cli.Start());
    window.settings().max_tasks = 7;
    window.settings().output_path = "/srv/converted";
    EXPECT_EQ(window.ExitInstance(), 0);
    // Exits last on purpose. If it wrote all its settings, its old max_tasks of 3 would overwrite
    // the 7 saved just before.
    EXPECT_EQ(cli.ExitInstance(), 0);
    const std::string saved = ReadFileBytes(dir / "Vidmill.xml");
    EXPECT_NE(saved.find("<max_tasks>7</max_tasks>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<output_path>/srv/converted</output_path>"), std::string::npos) << saved;
}

}  // namespace
}  // namespace vidmill
