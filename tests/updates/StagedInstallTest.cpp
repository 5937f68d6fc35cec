#include "app/Settings.h"
#include "updates/InstallFolders.h"
#include "updates/ProcessLaunch.h"
#include "updates/UpdatePaths.h"

#include "TempDir.h"
#include "TestArchive.h"
#include "UpdateFixtures.h"
#include "PackageExtract.h"
#include "UpdaterRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

namespace vidmill {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

// With version.txt the basic package has 301 files, so "entry:301" below names the last one and
// "entry:150" one in the middle.
constexpr int kFiles = 300;

std::string DataName(int i) { return "data/f" + std::to_string(i); }

// Runs a program to its end; its exit status, or 128 + the signal that ended it.
int RunToEnd(const std::vector<std::string>& args, const fs::path& folder) {
    const int pid = SpawnProcess(args, folder);
    // -1 cannot be confused with an exit status, which is 0 to 255, or with a signal, which gives
    // more than 128.
    if (pid <= 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// A process that has already ended, for the updater to wait for.
std::string EndedProcessId() {
    const int pid = SpawnProcess({"/bin/true"}, "/");
    int status = 0;
    // Reaping the child matters: until then a zombie would keep the id in existence.
    waitpid(pid, &status, 0);
    return std::to_string(pid);
}

// Sets an environment variable for the processes started while it lives.
class ScopedEnv {
public:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    // The variable is removed, not set back to an earlier value, so scopes for the same name must
    // not be nested.
    ~ScopedEnv() { unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
};

// A program folder holding version 5.6 (the stand-in program, its settings, kFiles data
// files and version.txt) with a package of 5.7 waiting in its update folder.
class InstallScene {
public:
    explicit InstallScene(std::vector<test::ArchiveItem> extra = {}) {
        fs::create_directories(program / "data");
        fs::copy_file(UPDATE_TEST_PROGRAM, program / "vidmill");
        AppSettings app;
        UpdateSettings update;
        ResetSettings(app, update);
        app.autoupdate = false;
        update.lastupdate = static_cast<int>(std::time(nullptr));  // no check is due
        update.updateserver = "http://127.0.0.1:9/";
        SaveSettings(program / kSettingsFileName, app, update);
        std::vector<test::ArchiveItem> items;
        for (int i = 0; i < kFiles; ++i) {
            WriteFileBytes(program / DataName(i), "old");
            items.push_back({DataName(i), "new"});
        }
        WriteFileBytes(program / "version.txt", "5.6");
        items.push_back({"version.txt", "5.7"});
        // Extra items go last in the archive, behind 301 good ones.
        items.insert(items.end(), extra.begin(), extra.end());
        fs::create_directory(program / "update");
        test::WriteArchive(program / "update" / "update.mar", test::ArchiveFormat::kZip, items);
    }

    std::vector<std::string> UpdaterArgs(const fs::path& updater) const {
        // The order is fixed: update folder, process to wait for, program folder, program to
        // start, then the arguments that program is to get.
        return {updater.string(), (program / "update").string(), EndedProcessId(), program.string(), "vidmill",
                "-deleteupdate", "-setver=5.7.0.0"};
    }
    // "5.6" or "5.7" when every file is of that version; "mixed" otherwise.
    std::string Version() const {
        const std::string version = ReadFileBytes(program / "version.txt");
        // version.txt decides what the data files must hold, so a single file of the other version
        // makes the result "mixed".
        const std::string data = version == "5.7" ? "new" : "old";
        for (int i = 0; i < kFiles; ++i) {
            if (ReadFileBytes(program / DataName(i)) != data) {
                return "mixed";
            }
        }
        return version;
    }
    // The folder holds one whole version and nothing of an install is left.
    void ExpectSettled(const std::string& version) const {
        EXPECT_EQ(Version(), version);
        EXPECT_FALSE(fs::exists(StageFolder(folder())));
        EXPECT_FALSE(fs::exists(program / kUnconfirmedMark));
    }
    std::string folder() const { return program.string() + "/"; }
    std::vector<std::string> Runs(size_t count) const {
        // Zero means no run is expected: the file may be missing, and there is nothing to wait
        // for.
        if (count == 0) {
            return fs::exists(program / "runs.txt") ? test::WaitForLines(program / "runs.txt") : std::vector<std::string>{};
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::vector<std::string> lines;
        // The program is restarted by the updater and is no child of this test, so its line has to
        // be polled for. After 30 seconds the list may still be too short; callers compare its
        // size or content.
        while ((lines = test::WaitForLines(program / "runs.txt")).size() < count &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return lines;
    }

    test::TempDir root;
    // Must stay declared after root, since members are initialised in that order and this path is
    // built from it.
    const fs::path program = root / "program";
};

TEST(StagedInstallTest, AKilledUpdaterLeavesOneWholeVersionAndTheProgramStarts) {
    struct Case {
        const char* stopAt;
        const char* version;  // after the next start
        size_t runsBefore;    // starts of the program before the next one
    };
    // The swap is the dividing line: stopped at "staged" the next start still yields 5.6, stopped
    // at "swapped" it yields 5.7. At "started" the updater has already launched the new program,
    // hence one earlier run.
    const Case cases[] = {
        {"locked:1", "5.6", 0},   {"entry:1", "5.6", 0},   {"entry:150", "5.6", 0},
        {"entry:301", "5.6", 0},  {"staged:1", "5.6", 0},  {"swapped:1", "5.7", 0},
        {"started:1", "5.7", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        InstallScene scene;
        {
            // The inner scope removes STOP_AT again before the program is started by hand below.
            const ScopedEnv stop("STOP_AT", c.stopAt);
            // SIGKILL is 9, so the expected value is 137; any other number means the updater never
            // reached the step.
            EXPECT_EQ(RunToEnd(scene.UpdaterArgs(STEPPING_UPDATER), scene.program), 128 + SIGKILL);
        }
        ASSERT_EQ(scene.Runs(c.runsBefore).size(), c.runsBefore);
        // Checked before the next start, so the kill itself must not leave files of both versions
        // in the folder.
        EXPECT_NE(scene.Version(), "mixed");
        // The next start settles the folder and runs.
        EXPECT_EQ(RunToEnd({(scene.program / "vidmill").string()}, scene.program), 0);
        const auto runs = scene.Runs(c.runsBefore + 1);
        ASSERT_EQ(runs.size(), c.runsBefore + 1);
        // A start by hand has no arguments, so its line holds the state alone.
        EXPECT_EQ(runs.back(), "state 0");
        scene.ExpectSettled(c.version);
    }
}

// Holds one updater at its 150th entry while a program start and a second updater are tried on the
// same folder, then lets the first finish.
TEST(StagedInstallTest, ASecondStartDuringAnInstallWaitsForIt) {
    InstallScene scene;
    const fs::path pauseFile = scene.root / "paused";
    const ScopedEnv pause("PAUSE_AT", "entry:150");
    const ScopedEnv file("PAUSE_FILE", pauseFile.string());
    const int first = SpawnProcess(scene.UpdaterArgs(STEPPING_UPDATER), scene.program);
    ASSERT_GT(first, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The stepping updater creates this file on reaching the step, so its existence proves that
    // the install is under way.
    while (!fs::exists(pauseFile) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(pauseFile));

    // The program started again ends at once; a second updater does nothing.
    EXPECT_EQ(RunToEnd({(scene.program / "vidmill").string()}, scene.program), 0);
    // UPDATER_PROGRAM is used here because the stepping one would obey the inherited PAUSE_AT too.
    EXPECT_EQ(RunToEnd(scene.UpdaterArgs(UPDATER_PROGRAM), scene.program), kUpdaterBusy);
    EXPECT_EQ(scene.Version(), "5.6");
    EXPECT_FALSE(fs::exists(scene.program / "runs.txt"));

    // Removing the file releases the paused updater, which polls for it to vanish.
    fs::remove(pauseFile);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_EQ(WEXITSTATUS(status), kUpdaterInstalled);
    EXPECT_EQ(scene.Runs(1), std::vector<std::string>{"-deleteupdate -setver=5.7.0.0 state 0"});
    scene.ExpectSettled("5.7");
    EXPECT_FALSE(fs::exists(scene.program / "update"));
}

TEST(StagedInstallTest, APackageThatFailsAnywhereLeavesTheOldVersionRunning) {
    struct Case {
        const char* name;
        std::vector<test::ArchiveItem> extra;
    };
    // The first name has 300 characters where common Linux file systems allow 255 bytes. The
    // second item puts a file where the folder of data files must be. The third unpacks well but
    // its program exits with 3, so the failure shows only when it is started.
    const Case cases[] = {
        {"a name too long for the file system", {{std::string(300, 'n'), "x"}}},
        {"a file over a folder", {{"data", "not a folder"}}},
        {"a new program that does not start", {{"vidmill", "#!/bin/sh\nexit 3\n", test::ArchiveItem::kFile, 0755}}},
        // What the package may not carry.
        {"the settings file", {{"Vidmill.xml", "<Marvane/>"}}},
        {"the settings file in other letters", {{"./vidmill.XML", "<Marvane/>"}}},
        {"the log", {{"log.txt", "forged"}}},
        {"the updater itself", {{"updater.exe", "#!/bin/sh\n"}}},
        {"something in the update folder", {{"update/update.ini", "[UpdateInfo]"}}},
        {"the updater's note", {{"update-failure.txt", "forged"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene(c.extra);
        EXPECT_EQ(RunToEnd(scene.UpdaterArgs(UPDATER_PROGRAM), scene.program), kUpdaterNotInstalled);
        // The old program is restarted without -setver, so it is not told of a version it does not
        // have.
        EXPECT_EQ(scene.Runs(1), std::vector<std::string>{"-deleteupdate state 0"});
        scene.ExpectSettled("5.6");
        EXPECT_FALSE(fs::exists(scene.program / "update"));
        // The restarted program logged why, and the updater's note is gone.
        EXPECT_NE(test::ReadLogText(scene.program / "log.txt").find("Update: the last update was not installed: "),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(scene.program / kUpdateFailureName));
    }
}

TEST(StagedInstallTest, APackageBeyondTheLimitsLeavesTheOldVersion) {
    std::vector<test::ArchiveItem> many;
    // These come on top of the 301 ordinary items, so the package exceeds the limit by 301.
    for (size_t i = 0; i < kMaxPackageEntries; ++i) {
        many.push_back({"many/" + std::to_string(i), ""});
    }
    struct Case {
        const char* name;
        std::vector<test::ArchiveItem> extra;
        std::uint64_t declared;  // the size "huge.bin" claims, 0 for none
    };
    const Case cases[] = {
        {"too many entries", many, 0},
        {"a small package declaring more than the cap", {{"huge.bin", std::string(16, 'h')}},
         static_cast<std::uint64_t>(kMaxUnpackedBytes) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene(c.extra);
        // The zip made by the scene is replaced with a two-entry tar, whose size field can be
        // patched. "huge.bin" carries 16 bytes but claims one more than the cap, so the refusal
        // must come from the claim and not from bytes written.
        if (c.declared != 0) {
            const fs::path package = scene.program / "update" / "update.mar";
            std::vector<test::ArchiveItem> items{{"version.txt", "5.7"}, c.extra.front()};
            WriteFileBytes(package, test::DeclareTarSize(test::WriteArchive(package, test::ArchiveFormat::kTar, items),
                                                         "huge.bin", c.declared));
        }
        EXPECT_EQ(RunToEnd(scene.UpdaterArgs(UPDATER_PROGRAM), scene.program), kUpdaterNotInstalled);
        EXPECT_EQ(scene.Runs(1), std::vector<std::string>{"-deleteupdate state 0"});
        scene.ExpectSettled("5.6");
        EXPECT_FALSE(fs::exists(scene.program / "many"));
        EXPECT_FALSE(fs::exists(scene.program / "huge.bin"));
    }
}

TEST(StagedInstallTest, ArgumentsLongerThan1024CharactersAreRefused) {
    const std::string longest(1024, 'o');
    struct Case {
        size_t at;          // the argument made long, after the updater's name
        std::string value;  // what it becomes
        int status;
    };
    // The limit is inclusive: a slash or dash plus 1024 characters makes 1025 and is refused,
    // while the last case, a dash plus 1023, makes exactly 1024 and installs.
    const Case cases[] = {
        {0, "/" + std::string(1024, 'u'), kUpdaterBadArguments},
        {2, "/" + std::string(1024, 'p'), kUpdaterBadArguments},
        {3, std::string(1025, 'v'), kUpdaterBadArguments},
        {5, "-" + longest, kUpdaterBadArguments},
        {5, "-" + longest.substr(1), kUpdaterInstalled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " of " + std::to_string(c.value.size()));
        InstallScene scene;
        std::vector<std::string> args = scene.UpdaterArgs(UPDATER_PROGRAM);
        // Skips the updater's own path at index 0: at 0 is the update folder, 2 the program
        // folder, 3 the program name and 5 the -setver argument.
        args[c.at + 1] = c.value;
        EXPECT_EQ(RunToEnd(args, scene.program), c.status);
        // A refusal over arguments touches nothing: the package stays in place and no program is
        // started, unlike a failed install, which removes the update folder.
        if (c.status == kUpdaterBadArguments) {
            EXPECT_EQ(scene.Version(), "5.6");
            EXPECT_TRUE(fs::exists(scene.program / "update" / "update.mar"));
            EXPECT_TRUE(scene.Runs(0).empty());
        } else {
            EXPECT_EQ(scene.Runs(1).size(), 1u);
            scene.ExpectSettled("5.7");
        }
    }
}

TEST(StagedInstallTest, ADamagedEntryLeavesTheOldVersion) {
    InstallScene scene;
    // A last entry whose stored bytes no longer match its checksum.
    std::string noise(64 * 1024, '\0');
    // The fixed seed gives the same bytes in every run. Noise does not compress, so deflate keeps
    // it as stored blocks and the search below can find it verbatim in the zip.
    unsigned seed = 7;
    for (char& byte : noise) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 16);
    }
    const fs::path package = scene.program / "update" / "update.mar";
    std::vector<test::ArchiveItem> items;
    for (int i = 0; i < kFiles; ++i) {
        items.push_back({DataName(i), "new"});
    }
    items.push_back({"version.txt", "5.7"});
    items.push_back({"noise.bin", noise});
    std::string bytes = test::WriteArchive(package, test::ArchiveFormat::kZip, items);
    // Looks for 32 bytes from inside the noise, so the change hits the entry's data and not a zip
    // header.
    const size_t at = bytes.find(noise.substr(1000, 32));
    ASSERT_NE(at, std::string::npos);
    // Flips four bits of one byte; the length stays right and only the checksum can tell.
    bytes[at] ^= 0x55;
    WriteFileBytes(package, bytes);
    // The damaged entry is the last, so 301 good ones come before it and must not reach the
    // program folder.
    EXPECT_EQ(RunToEnd(scene.UpdaterArgs(UPDATER_PROGRAM), scene.program), kUpdaterNotInstalled);
    scene.ExpectSettled("5.6");
    EXPECT_FALSE(fs::exists(scene.program / "noise.bin"));
}

}  // namespace
}  // namespace vidmill
