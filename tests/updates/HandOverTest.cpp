/*
 * Checks how the program deals with an update at its start: the update switches on the command
 * line, and a package left over from an earlier download. The command line cases run from a table,
 * each row with a fresh folder and settings. The package cases share a fixture that writes a
 * package, its description and a signature to disk, then call ApplyPendingUpdate with the public
 * key. Results are read from the settings, from the files that remain, and from the absence of
 * updater.exe.args, which stands for an updater that was not run.
 */
#include "updates/UpdateHandOver.h"

#include "QueueUpdateHost.h"
#include "SigningKey.h"
#include "TempDir.h"
#include "UpdateFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vidmill {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

TEST(UpdateCommandLineTest, SetsTheVersionAndDeletesTheUpdate) {
    struct Case {
        std::vector<std::string> args;
        bool handled;
        const char* version;
        bool deleted;
    };
    // The row with "-SetVer = :\t5.8  " shows that letter case is ignored, that a mix of blanks,
    // "=" and ":" before the value is skipped, and that blanks after it are dropped.
    const Case cases[] = {
        {{}, false, "5.6.0.0", false},
        {{"movie.avi"}, false, "5.6.0.0", false},
        {{"-setver=5.7.0.0"}, true, "5.7.0.0", false},
        {{"-SETVER:5.7.0.0"}, true, "5.7.0.0", false},
        {{"-SetVer = :\t5.8  "}, true, "5.8", false},
        // Only a version number is taken.
        {{"-setver"}, true, "5.6.0.0", false},
        {{"-setver=9.9.9.9-evil"}, true, "5.6.0.0", false},
        {{"-setver=5.8 beta"}, true, "5.6.0.0", false},
        {{"-deleteupdate", "-setver=5.7.0.0"}, true, "5.7.0.0", true},
        {{"-DeleteUpdate"}, true, "5.6.0.0", true},
        {{"-unknown"}, true, "5.6.0.0", false},
        {{"--setver=5.7"}, true, "5.6.0.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        test::TempDir dir;
        // Every row starts with an update on disk and in the settings, so a deletion that should
        // not happen is noticed as well.
        std::filesystem::create_directory(dir / "update");
        WriteFileBytes(dir / "update" / "update.mar", "x");
        UpdateSettings settings;
        settings.updatefile = "p.zip";
        settings.updatever = "5.7.0.0";
        EXPECT_EQ(HandleUpdateCommandLine(settings, dir.folder(), c.args), c.handled);
        EXPECT_EQ(settings.curversion, c.version);
        EXPECT_EQ(std::filesystem::exists(dir / "update"), !c.deleted);
        EXPECT_EQ(settings.updatefile.empty(), c.deleted);
        EXPECT_EQ(settings.updatever.empty(), c.deleted);
    }
}

class PendingUpdateTest : public ::testing::Test {
protected:
    // Remember writes into this folder and does not create it.
    void SetUp() override {
        std::filesystem::create_directory(dir / "update");
        test::InstallRecordingUpdater(folder);
    }
    // A package downloaded earlier and declined, with the description it came with,
    // signed by the given key.
    void Remember(const std::string& uri, const std::string& section, const test::SigningKey& signer) {
        // A zip package lies on disk without its ending: "p.zip" is stored as "p", while
        // "setup.exe" keeps its name.
        const std::string local = uri.ends_with(".zip") ? uri.substr(0, uri.size() - 4) : uri;
        WriteFileBytes(dir / "update" / local, package);
        // The entry is made from the original package bytes, so changing the file afterwards makes
        // the two disagree.
        const std::string text =
            test::DescriptionText("5.7.0.0", section == "FullSetup" ? "9" : "1", test::EntryFor(uri, package), section);
        WriteFileBytes(dir / "update" / "update.ini", text);
        WriteFileBytes(dir / "update" / "update.ini.sig", signer.Sign(text));
        settings.updatefile = uri;
        settings.updatever = "5.7.0.0";
    }

    // The program folder has a parent of its own: the install lock takes the parent, which
    // must not be the temporary folder that tests running beside this one lock too.
    test::TempDir root;
    // Members are initialized in the order they are declared: dir needs root, and folder needs dir
    // and creates it. Keep this order.
    const std::filesystem::path dir = root / "program";
    const std::string folder = [this] {
        std::filesystem::create_directories(dir);
        return dir.string() + "/";
    }();
    test::SigningKey key;
    UpdateSettings settings;
    test::QueueUpdateHost host;
    const std::string package = "package bytes";
};

// The result is false because no package is remembered; replacing the updater does not count as
// handing over.
TEST_F(PendingUpdateTest, AWaitingNewerUpdaterReplacesTheUpdater) {
    WriteFileBytes(dir / "updater-newer.ex1", "newer updater");
    EXPECT_FALSE(ApplyPendingUpdate(settings, folder, host, key.PublicKeyBase64()));
    EXPECT_EQ(ReadFileBytes(dir / "updater.exe"), "newer updater");
    EXPECT_FALSE(std::filesystem::exists(dir / "updater-newer.ex1"));
}

TEST_F(PendingUpdateTest, AMissingPackageIsForgotten) {
    settings.updatefile = "gone.zip";
    settings.updatever = "5.7.0.0";
    EXPECT_FALSE(ApplyPendingUpdate(settings, folder, host, key.PublicKeyBase64()));
    EXPECT_TRUE(settings.updatefile.empty());
    EXPECT_TRUE(settings.updatever.empty());

    // Here the package is present and properly signed, so the empty version alone prevents the
    // start.
    Remember("p.zip", "Partial", key);
    settings.updatever.clear();  // no version: nothing to hand over
    EXPECT_FALSE(ApplyPendingUpdate(settings, folder, host, key.PublicKeyBase64()));
    EXPECT_FALSE(std::filesystem::exists(dir / "updater.exe.args"));
}

TEST_F(PendingUpdateTest, APackageWhoseSignatureNoLongerHoldsIsDeleted) {
    Remember("p.zip", "Partial", key);
    // The description and its signature stay intact; only the package bytes no longer match the
    // entry.
    WriteFileBytes(dir / "update" / "p", "changed on disk");
    EXPECT_FALSE(ApplyPendingUpdate(settings, folder, host, key.PublicKeyBase64()));
    EXPECT_FALSE(std::filesystem::exists(dir / "update"));
    EXPECT_FALSE(std::filesystem::exists(dir / "updater.exe.args"));
    EXPECT_TRUE(settings.updatefile.empty());
}

TEST_F(PendingUpdateTest, APackageFromADescriptionOfAnotherKeyIsDeleted) {
    const test::SigningKey otherKey;
    // The package matches its description, but the signature does not fit the public key passed
    // below.
    Remember("p.zip", "Partial", otherKey);
    EXPECT_FALSE(ApplyPendingUpdate(settings, folder, host, key.PublicKeyBase64()));
    EXPECT_FALSE(std::filesystem::exists(dir / "update"));
    EXPECT_FALSE(std::filesystem::exists(dir / "updater.exe.args"));
}

TEST_F(PendingUpdateTest, ASetupPackageRunsOnlyWhenConfirmed) {
    Remember("setup.exe", "FullSetup", key);
    EXPECT_FALSE(ApplyPendingUpdate(settings, folder, host, key.PublicKeyBase64()));
    // The question is put exactly once, and without a yes the update is forgotten.
    EXPECT_EQ(host.asked, std::vector<std::string>{"update_full"});
    EXPECT_TRUE(settings.updatefile.empty());
}

TEST_F(PendingUpdateTest, AFailedUpdaterStartForgetsTheUpdate) {
    Remember("p.zip", "Partial", key);
    // With the updater gone the start fails although the package is good. Both settings are
    // cleared, so the next start does not try again.
    std::filesystem::remove(dir / "updater.exe");
    EXPECT_FALSE(ApplyPendingUpdate(settings, folder, host, key.PublicKeyBase64()));
    EXPECT_FALSE(std::filesystem::exists(dir / "update"));
    EXPECT_TRUE(settings.updatefile.empty());
    EXPECT_TRUE(settings.updatever.empty());
}

}  // namespace
}  // namespace vidmill
