#include "app/DamagedFile.h"
#include "app/IniFile.h"
#include "app/ProgramFolder.h"
#include "app/Settings.h"

#include "TempDir.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vidmill {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// One program's view of the settings file.
struct Program {
    AppSettings app;
    UpdateSettings update;
    LoadedSettings loaded;

    explicit Program(const std::filesystem::path& file) {
        ResetSettings(app, update);
        LoadSettings(file, app, update, &loaded);
    }
};

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SettingsSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_VIDEOS_DIR", dir.path().c_str(), 1);
        setenv("LC_ALL", "C", 1);
        std::filesystem::create_directory(dir / "program");
        SetProgramFolder(dir / "logs");
        std::filesystem::create_directory(dir / "logs");
    }
    void TearDown() override { SetProgramFolder({}); }
    std::filesystem::path file() const { return dir / "program" / "Vidmill.xml"; }

    TempDir dir;
};

// The window program and the command-line program on one file: each save writes only
// what that program changed, so neither undoes the other, in either order.
TEST_F(SettingsSaveTest, TwoProgramsKeepEachOthersChanges) {
    Program first(file());
    ASSERT_TRUE(SaveSettings(file(), first.app, first.update, &first.loaded));
    Program window(file());
    Program cli(file());

    window.app.max_tasks = 6;
    window.app.output_path = "/srv/out";
    ASSERT_TRUE(SaveSettings(file(), window.app, window.update, &window.loaded));
    cli.app.voice_volume = 20;
    ASSERT_TRUE(SaveSettings(file(), cli.app, cli.update, &cli.loaded));
    // Later changes of the same key: the last one saved wins.
    window.app.voice_volume = 50;
    window.app.istray = false;
    ASSERT_TRUE(SaveSettings(file(), window.app, window.update, &window.loaded));
    ASSERT_TRUE(SaveSettings(file(), cli.app, cli.update, &cli.loaded));

    Program after(file());
    EXPECT_EQ(after.app.max_tasks, 6);
    EXPECT_EQ(after.app.output_path, "/srv/out");
    EXPECT_EQ(after.app.voice_volume, 50);
    EXPECT_FALSE(after.app.istray);
}

// A program without a file at start writes its defaults for missing keys only: a file
// another program wrote in the meantime keeps its values.
TEST_F(SettingsSaveTest, ALateFirstSaveKeepsTheOtherProgramsFile) {
    Program late(file());
    Program early(file());
    early.app.max_tasks = 8;
    ASSERT_TRUE(SaveSettings(file(), early.app, early.update, &early.loaded));
    ASSERT_TRUE(SaveSettings(file(), late.app, late.update, &late.loaded));
    EXPECT_EQ(Program(file()).app.max_tasks, 8);
}

// Programs killed while saving leave one temporary at most, which the next save takes
// over; nothing else is left in the folder and the file stays whole.
TEST_F(SettingsSaveTest, KilledSavesLeaveNoStrayTemporaries) {
    Program program(file());
    ASSERT_TRUE(SaveSettings(file(), program.app, program.update, &program.loaded));
    for (int kill = 0; kill < 60; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int round = 0;; ++round) {
                program.app.max_tasks = 1 + round % 9;
                SaveSettings(file(), program.app, program.update, &program.loaded);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + 150 * (kill % 13)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::vector<std::string> entries = FolderEntries(dir / "program");
        ASSERT_TRUE(entries == std::vector<std::string>{"Vidmill.xml"} ||
                    entries == (std::vector<std::string>{"Vidmill.xml", "Vidmill.xml.tmp"}))
            << "after kill " << kill << ": " << ::testing::PrintToString(entries);
    }
    program.app.max_tasks = 5;
    ASSERT_TRUE(SaveSettings(file(), program.app, program.update, &program.loaded));
    EXPECT_EQ(FolderEntries(dir / "program"), std::vector<std::string>{"Vidmill.xml"});
    EXPECT_EQ(Program(file()).app.max_tasks, 5);
}

// Saves of one file from many threads at once run one after another: every key
// written survives, none is lost to a read-modify-write racing another.
TEST_F(SettingsSaveTest, SimultaneousSavesLoseNoKey) {
    const std::filesystem::path ini = dir / "program" / "Vidmill.ini";
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&ini, t] {
            for (int k = 0; k < 10; ++k) {
                IniFile(ini).WriteString("OutputDir", std::to_string(t * 10 + k), "/f");
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(IniFile(ini).GetKeys("OutputDir").size(), 40u);
    EXPECT_EQ(FolderEntries(dir / "program"), std::vector<std::string>{"Vidmill.ini"});
}

// A damaged file is moved aside under a new name each time, never over an earlier one;
// files that are fine stay where they are.
TEST_F(SettingsSaveTest, DamagedFilesAreKeptAside) {
    struct Case {
        const char* name;
        std::string bytes;
        bool damaged;
    };
    const Case cases[] = {
        {"Vidmill.xml", "<Marvane><Basic><max_tasks>4</max", true},
        {"Vidmill.xml", std::string("\x00\x17\xFF garbage", 11), true},
        {"Vidmill.xml", "<?xml version=\"1.0\"?>\r\n\r\n", false},
        {"Vidmill.xml", "<Marvane/>", false},
        {"Vidmill.ini", "[OutputDir]\r\n0=/srv/a\r\n; note\r\n\r\n", false},
        {"Vidmill.ini", "[OutputDir]\r\n0=/srv/a\r\n\x01\x02garbage\r\n", true},
        {"Vidmill.ini", "[OutputDir]\r\n0=/srv/\xFF\xFE\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (" holding " + c.bytes));
        const std::filesystem::path path = dir / "program" / c.name;
        WriteFileBytes(path, c.bytes);
        WriteFileBytes(DamagedFileName(path, 1), "earlier");
        const auto kept = std::string(c.name) == "Vidmill.ini" ? IniFile(path).SetAsideIfDamaged()
                                                                : SetDamagedSettingsAside(path);
        EXPECT_EQ(kept.has_value(), c.damaged);
        EXPECT_EQ(ReadFileBytes(DamagedFileName(path, 1)), "earlier");
        if (c.damaged) {
            EXPECT_EQ(*kept, DamagedFileName(path, 2));
            EXPECT_EQ(ReadFileBytes(*kept), c.bytes);
            EXPECT_FALSE(std::filesystem::exists(path));
            std::filesystem::remove(*kept);
        } else {
            EXPECT_EQ(ReadFileBytes(path), c.bytes);
        }
    }
    EXPECT_EQ(DamagedFileName(file(), 3), dir / "program" / "Vidmill.xml.damaged.3");
}

}  // namespace
}  // namespace vidmill
