/*
 * Checks where settings and shared data are looked for when the program folder is writable,
 * missing or closed to writing. Each test sets the program folder first, since the other folders
 * are derived from it, and the fixture keeps the user's configuration inside the temporary folder.
 */
#include "app/ProgramFolder.h"

#include "TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace vidmill {
namespace {

using test::TempDir;

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1); }
    void TearDown() override {
        // The program folder is process-wide, so it is cleared before the temporary folder it
        // names goes away.
        SetProgramFolder({});
        unsetenv("XDG_CONFIG_HOME");
    }
    TempDir dir;
};

TEST_F(ProgramFolderTest, WritableProgramFolderHoldsSettingsAndData) {
    std::filesystem::create_directories(dir / "bin" / "lang");
    SetProgramFolder(dir / "bin");
    EXPECT_EQ(SettingsFolder(), dir.folder() + "bin/");
    EXPECT_EQ(DataFolder(), dir.folder() + "bin/");
    // A missing program folder is not redirected: nothing is written anywhere else.
    SetProgramFolder(dir / "missing");
    EXPECT_EQ(SettingsFolder(), dir.folder() + "missing/");
    EXPECT_FALSE(std::filesystem::exists(dir / "config"));
}

TEST_F(ProgramFolderTest, InstalledCopyReadsSharedDataAndWritesToTheUserConfig) {
    std::filesystem::create_directories(dir / "usr" / "bin");
    std::filesystem::create_directories(dir / "usr" / "share" / "vidmill" / "profiles");
    SetProgramFolder(dir / "usr" / "bin");
    EXPECT_EQ(DataFolder(), dir.folder() + "usr/share/vidmill/");

    // A folder nobody may write to, root included.
    SetProgramFolder("/proc/self");
    EXPECT_EQ(SettingsFolder(), dir.folder() + "config/vidmill/");
    // Nothing in the test creates this folder: asking for the settings folder does.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "config" / "vidmill"));
}

}  // namespace
}  // namespace vidmill
