#include "app/Settings.h"
#include "updates/InstallFolders.h"
#include "updates/ProcessLaunch.h"

#include "LocalHttpServer.h"
#include "SigningKey.h"
#include "TempDir.h"
#include "TestArchive.h"
#include "UpdateFixtures.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace vidmill {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// Waits for the file to hold at least `count` lines, for a generous time.
std::vector<std::string> WaitForLineCount(const std::filesystem::path& file, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<std::string> lines;
    while ((lines = test::WaitForLines(file)).size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lines;
}

// The whole procedure in a temporary program folder: the program finds the update,
// downloads and verifies it, starts the real updater and ends; the updater unpacks the
// package, removes the update folder and restarts the program, which takes the new version.
TEST(UpdateRoundTripTest, DownloadVerifyUnpackRestart) {
    test::TempDir program;
    test::TempDir work;
    test::LocalHttpServer server;
    const test::SigningKey key;
    const std::filesystem::path programFile = program / "vidmill";
    std::filesystem::copy_file(UPDATE_TEST_PROGRAM, programFile);
    std::filesystem::copy_file(UPDATER_PROGRAM, program / "updater.exe");
    WriteFileBytes(program / "readme.txt", "version 5.6");

    const std::string package = test::WriteArchive(
        work / "p.zip", test::ArchiveFormat::kZip,
        {{"readme.txt", "version 5.7"}, {"profiles/added.xml", "<profiles/>"}, {"updater-newer.ex1", "next updater"}});
    test::PublishDescription(server, key,
                             test::DescriptionText("5.7.0.0", "5.0.0.0", test::EntryFor("vidmill-5.7.zip", package)));
    server.Serve("/vidmill-5.7.zip", package);
    AppSettings app;
    UpdateSettings update;
    ResetSettings(app, update);
    update.updateserver = server.BaseUrl();
    ASSERT_TRUE(SaveSettings(program / kSettingsFileName, app, update));

    // The stand-in program and every copy of it that the updater starts trust this key.
    setenv("VIDMILL_TEST_RELEASE_KEY", key.PublicKeyBase64().c_str(), 1);
    const int pid = SpawnProcess({programFile.string()}, program.path());
    unsetenv("VIDMILL_TEST_RELEASE_KEY");
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(status, 0);

    const auto runs = WaitForLineCount(program / "runs.txt", 2);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], "state 4");
    EXPECT_EQ(runs[1], "-deleteupdate -setver=5.7.0.0 state 0");
    EXPECT_EQ(ReadFileBytes(program / "readme.txt"), "version 5.7");
    EXPECT_EQ(ReadFileBytes(program / "profiles" / "added.xml"), "<profiles/>");
    EXPECT_EQ(ReadFileBytes(program / "updater-newer.ex1"), "next updater");
    EXPECT_FALSE(std::filesystem::exists(program / "update"));
    // The updater removes the old folder once the new program has started.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::filesystem::exists(StageFolder(program.folder())) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(std::filesystem::exists(StageFolder(program.folder())));

    AppSettings savedApp;
    UpdateSettings saved;
    ResetSettings(savedApp, saved);
    const std::string file = ReadFileBytes(program / kSettingsFileName);
    EXPECT_NE(file.find("<curversion>5.7.0.0</curversion>"), std::string::npos) << file;
    ASSERT_EQ(LoadSettings(program / kSettingsFileName, savedApp, saved), SettingsFileState::kLoaded);
    EXPECT_TRUE(saved.updatefile.empty());
    EXPECT_TRUE(saved.updatever.empty());
}

}  // namespace
}  // namespace vidmill
