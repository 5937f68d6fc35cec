/*
 * Runs whole update checks against an HTTP server on the same machine and looks at what they leave
 * behind: the manager's state, the settings, the files in the update folder and what the host was
 * asked. The fixture signs a description with its key, serves it together with the signature and
 * the package, and works through the host's queue until the manager settles. Publishing has to
 * come before the check, because the requests go out while it runs. Managers that a test creates
 * itself share the fixture's settings, folder and host, so the host's counters and the server's
 * request list add up across them.
 */
#include "updates/UpdateHandOver.h"
#include "updates/SignedDescription.h"
#include "updates/UpdateManager.h"

#include "LocalHttpServer.h"
#include "OwnNetwork.h"
#include "QueueUpdateHost.h"
#include "SigningKey.h"
#include "TempDir.h"
#include "UpdateFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace vidmill {
namespace {

using test::PackageEntry;
using test::ReadFileBytes;
using test::WriteFileBytes;

// The lambda takes an unsigned char because std::toupper is undefined for the negative values a
// plain char can hold.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

class UpdateCheckTest : public ::testing::Test {
protected:
    // Method 1 downloads without asking, which most tests want; method 0 shows the offer first.
    // The recording updater must be in place before a check, since without an updater.exe file no
    // check starts.
    void SetUp() override {
        settings.updateserver = server.BaseUrl();
        settings.updatemethod = 1;
        test::InstallRecordingUpdater(folder);
    }

    // The package's section as published by default.
    PackageEntry Signed(const std::string& uri = "vidmill-5.7.zip") { return test::EntryFor(uri, package); }
    // Serves the description signed by the release key.
    void PublishText(const std::string& text) { test::PublishDescription(server, key, text); }
    // Serves a description offering 5.7.0.0 with the entry, and the package bytes under
    // the entry's name.
    void Publish(const PackageEntry& entry, const std::string& section = "Partial") {
        PublishText(test::DescriptionText("5.7.0.0", "5.0.0.0", entry, section));
        server.Serve("/" + entry.uri, package);
    }
    // Runs a check to its end as the main window would; the state it ended in.
    int RunCheck(UpdateManager& check) {
        // Starting only sets the check going; its results arrive through the host's queue, so the
        // state means little until that has been worked off. The expectation is not an ASSERT
        // because those need a function returning void.
        check.StartUpdateCheck();
        EXPECT_TRUE(host.RunUntilSettled(check));
        return check.state();
    }
    int RunCheck() { return RunCheck(manager); }
    // The user's "Check now" on the test's manager, run to its end.
    int RunCheckNow() {
        manager.CheckNow();
        EXPECT_TRUE(host.RunUntilSettled(manager));
        return manager.state();
    }
    // The folder text ends in a separator, so names are simply appended to it here and in the
    // tests.
    std::filesystem::path UpdateFile(const std::string& name) const { return folder + "update/" + name; }

    test::TempDir dir;
    const std::string folder = dir.folder();
    test::LocalHttpServer server;
    test::SigningKey key;
    UpdateSettings settings;
    test::QueueUpdateHost host;
    // Declared after settings, folder, host and key because it is built from them, and members are
    // built in order of declaration. It exists before SetUp fills in the server address, which
    // works because it uses the fixture's own settings object rather than a snapshot; the tests
    // also read its results from there.
    UpdateManager manager{settings, folder, host, key.PublicKeyBase64()};
    // 4 + 12,000 = 12,004 bytes. This is the signed size that the too short and too long packages
    // below are measured against.
    const std::string package = std::string("PK\x03\x04", 4) + std::string(12'000, 'v');
};

TEST_F(UpdateCheckTest, SameVersionMeansNoUpdateAndRemembersTheCheck) {
    PublishText(test::DescriptionText("5.6.0.0", "5.0.0.0", Signed()));
    // Taken before the check so that the stored time can be bracketed from both sides. Both values
    // are compared as unsigned 32-bit numbers, since lastupdate keeps only the low 32 bits of the
    // time.
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_EQ(RunCheck(), kUpdateNewest);
    const auto stored = static_cast<std::uint32_t>(settings.lastupdate);
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, before + 60);
    EXPECT_FALSE(IsUpdateCheckDue(settings, std::time(nullptr)));
    EXPECT_EQ(host.offers, 0);
    // Caches are bypassed.
    const auto requests = server.Requests();
    // Two requests mean the description and then its signature; with no newer version the package
    // is not fetched. The ASSERT protects the indexing that follows.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("GET /update.txt "), std::string::npos);
    EXPECT_NE(requests[0].find("Cache-Control: no-cache"), std::string::npos);
    EXPECT_NE(requests[1].find("GET /update.txt.sig "), std::string::npos);
    // One check per run.
    manager.StartUpdateCheck();
    // No queue is run here: a second start must leave the settled state alone at once and send
    // nothing.
    EXPECT_EQ(manager.state(), kUpdateNewest);
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(UpdateCheckTest, AnEmptyDescriptionCountsAsNoUpdate) {
    // There is no version and no package, but the text is still signed and carries an expiry a day
    // ahead, because without those it would be refused instead of counting as no update.
    PublishText("[UpdateInfo]\r\nMinVersion=1\r\nExpires=" + std::to_string(test::ADayFromNow()) + "\r\n");
    EXPECT_EQ(RunCheck(), kUpdateNewest);
    EXPECT_NE(settings.lastupdate, 0);
}

TEST_F(UpdateCheckTest, WithoutTheUpdaterNothingIsChecked) {
    std::filesystem::remove(folder + "updater.exe");
    std::filesystem::create_directory(folder + "updater.exe");  // a folder does not count
    manager.StartUpdateCheck();
    // The state is read without running the queue, as the check must not even begin.
    EXPECT_EQ(manager.state(), kUpdateIdle);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(UpdateCheckTest, DownloadsWithoutAskingAndRemembersADeclinedInstall) {
    Publish(Signed());
    EXPECT_EQ(RunCheck(), kUpdateVerified);
    EXPECT_EQ(host.offers, 0);
    // The single question is whether to install. The host declines unless acceptInstall is set, so
    // the package stays on disk and its name and version go into the settings.
    EXPECT_EQ(host.asked, std::vector<std::string>{"update_ok"});
    EXPECT_EQ(host.closeRequests, 0);
    // Stored without ".zip"; remembered for the next start.
    EXPECT_EQ(ReadFileBytes(UpdateFile("vidmill-5.7")), package);
    EXPECT_FALSE(std::filesystem::exists(UpdateFile("vidmill-5.7.zip")));
    EXPECT_EQ(settings.updatefile, "vidmill-5.7.zip");
    EXPECT_EQ(settings.updatever, "5.7.0.0");
    // Checked with ASSERT because back() on an empty vector is undefined.
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress.back(), std::make_pair(std::int64_t(package.size()), std::int64_t(package.size())));
    EXPECT_EQ(manager.bytesDone(), std::int64_t(package.size()));
    EXPECT_FALSE(std::filesystem::exists(folder + "updater.exe.args"));

    // The next start hands the remembered package to the updater instead of starting.
    test::QueueUpdateHost nextStart;
    ASSERT_TRUE(ApplyPendingUpdate(settings, folder, nextStart, key.PublicKeyBase64()));
    // The remembered name is cleared on the hand-over, so a later start does not apply the same
    // package again.
    EXPECT_TRUE(settings.updatefile.empty());
    // The updater is a separate process, so its recorded arguments have to be waited for.
    const auto args = test::WaitForLines(folder + "updater.exe.args");
    // The updater is told which program it serves by process id, directory and file name. Here
    // that program is the test binary, whose path Linux gives through /proc/self/exe.
    const auto running = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(args, (std::vector<std::string>{folder + "update", std::to_string(getpid()),
                                              running.parent_path().string(), running.filename().string(),
                                              "-deleteupdate", "-setver=5.7.0.0"}));
    // The package, stored as vidmill-5.7 until now, has been given the name update.mar for the
    // updater.
    EXPECT_EQ(ReadFileBytes(UpdateFile("update.mar")), package);
}

TEST_F(UpdateCheckTest, AcceptedInstallStartsTheUpdaterAndClosesTheProgram) {
    // Set before the check, because the install question comes up while RunCheck works through the
    // queue.
    host.acceptInstall = true;
    Publish(Signed());
    EXPECT_EQ(RunCheck(), kUpdateVerified);
    EXPECT_EQ(host.closeRequests, 1);
    EXPECT_TRUE(settings.updatefile.empty());
    const auto args = test::WaitForLines(folder + "updater.exe.args");
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[5], "-setver=5.7.0.0");
    EXPECT_EQ(ReadFileBytes(UpdateFile("update.mar")), package);
}

TEST_F(UpdateCheckTest, AnUpdaterThatCannotStartKeepsTheProgramOpen) {
    host.acceptInstall = true;
    // Read permission alone leaves the file present, so the check goes ahead, but it cannot be
    // executed. The failure therefore comes only at the hand-over, after a good download.
    std::filesystem::permissions(folder + "updater.exe", std::filesystem::perms::owner_read);
    Publish(Signed());
    EXPECT_EQ(RunCheck(), kUpdateError);
    EXPECT_EQ(host.closeRequests, 0);
    // The whole update folder goes and no name is remembered, so the next start does not try the
    // same package again.
    EXPECT_FALSE(std::filesystem::exists(folder + "update"));
    EXPECT_TRUE(settings.updatefile.empty());
}

TEST_F(UpdateCheckTest, FullSetupRunsThePackageItself) {
    host.acceptInstall = true;
    // A setup program of its own: records that it ran.
    const std::string setup = "#!/bin/sh\necho ran > \"$0.ran.tmp\" && mv \"$0.ran.tmp\" \"$0.ran\"\n";
    PublishText(test::DescriptionText("5.7.0.0", "6.0.0.0", test::EntryFor("setup-5.7.exe", setup),
                                                      "FullSetup"));
    server.Serve("/setup-5.7.exe", setup);
    EXPECT_EQ(RunCheck(), kUpdateVerified);
    EXPECT_TRUE(manager.offer().fullSetup);
    // The package is run from the update folder under its own name, so $0 puts the marker next to
    // it. The script writes a temporary file and renames it, so the waiting reader cannot see a
    // half-written marker.
    EXPECT_EQ(test::WaitForLines(UpdateFile("setup-5.7.exe.ran")), std::vector<std::string>{"ran"});
    EXPECT_EQ(host.closeRequests, 1);
}

TEST_F(UpdateCheckTest, TheOfferIsShownWhenAskingFirst) {
    settings.updatemethod = 0;
    Publish(Signed());
    EXPECT_EQ(RunCheck(), kUpdateCancelled);  // declined
    EXPECT_EQ(host.offers, 1);
    EXPECT_FALSE(std::filesystem::exists(UpdateFile("vidmill-5.7")));

    // A manager runs its automatic check once, so the accepted offer needs a new one. The host is
    // the same, which is why the count of offers reaches 2.
    UpdateManager again(settings, folder, host, key.PublicKeyBase64());
    host.acceptOffer = true;
    EXPECT_EQ(RunCheck(again), kUpdateVerified);
    EXPECT_EQ(host.offers, 2);
}

TEST_F(UpdateCheckTest, PackagesThatFailVerificationAreDeleted) {
    const PackageEntry good = Signed();
    std::string tampered = package;
    // Flips the lowest bit of one filler byte, turning 'v' (0x76) into 'w' (0x77). The length
    // stays 12,004, so a size comparison cannot notice it.
    tampered[100] ^= 1;
    // Copies the good entry and applies one change to the copy, so each case differs from a valid
    // package in a single respect.
    const auto with = [&good](auto change) {
        PackageEntry entry = good;
        change(entry);
        return entry;
    };
    struct Case {
        const char* name;
        PackageEntry entry;
        std::string served;
    };
    const Case cases[] = {
        {"MD5 mismatch", with([](PackageEntry& e) { e.md5 = std::string(32, '0'); }), package},
        {"no MD5 published", with([](PackageEntry& e) { e.md5.clear(); }), package},
        // The published MD5 matches the changed bytes; the signed SHA-256 does not.
        {"tampered byte", with([&](PackageEntry& e) { e.md5 = test::EntryFor("", tampered).md5; }), tampered},
        {"a byte short", good, package.substr(0, package.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PublishText(test::DescriptionText("5.7.0.0", "5.0.0.0", c.entry));
        server.Serve("/" + c.entry.uri, c.served);
        // The cases share settings and host without a reset, so a question or remembered package
        // from any of them would also show up in the later ones.
        UpdateManager check(settings, folder, host, key.PublicKeyBase64());
        EXPECT_EQ(RunCheck(check), kUpdateError);
        EXPECT_FALSE(check.failure().empty());
        EXPECT_FALSE(std::filesystem::exists(UpdateFile("vidmill-5.7")));
        EXPECT_TRUE(host.asked.empty());
        EXPECT_TRUE(settings.updatefile.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "updater.exe.args"));
}

TEST_F(UpdateCheckTest, DescriptionsNotSignedAndCurrentAreRefusedBeforeUse) {
    const test::SigningKey otherKey;
    const std::string good = test::DescriptionText("5.7.0.0", "5.0.0.0", Signed());
    const std::string now = std::to_string(std::time(nullptr));
    // Changes the first occurrence only. If the text looked for is missing, find gives npos and
    // std::string::replace throws, so a case cannot quietly run with an unchanged description.
    const auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
        // A case with no signature of its own gets a valid one for its altered text, so its
        // refusal must come from the content. A case that gives one tests the signature itself:
        // the good text's signature, for instance, no longer fits once "Size=" has become
        // "Size=1".
        std::optional<std::string> signature;  // none: the release key's signature of the text
    };
    const Case cases[] = {
        {"signed by another key", good, otherKey.Sign(good)},
        {"no signature", good, ""},
        {"size changed after signing", replace(good, "Size=", "Size=1"), key.Sign(good)},
        {"digest changed after signing", replace(good, "SHA256=", "SHA256=0"), key.Sign(good)},
        {"expired", test::DescriptionText("5.7.0.0", "5.0.0.0", Signed(), "Partial", std::time(nullptr) - 1), {}},
        // An older description, signed once, replayed after its time.
        {"replayed older description",
         test::DescriptionText("5.5.0.0", "5.0.0.0", Signed(), "Partial", std::time(nullptr) - 30 * 24 * 3600), {}},
        {"no expiry", replace(good, "Expires=", "Expired="), {}},
        {"a version that is no number", test::DescriptionText("9.9.9.9-evil", "5.0.0.0", Signed()), {}},
        {"no package size", replace(good, "Size=", "Length="), {}},
        {"no package digest", replace(good, "SHA256=", "SHA1="), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve("/update.txt", c.text);
        server.Serve("/update.txt.sig", c.signature.value_or(key.Sign(c.text)));
        // The package is available in every case, so the absence of a request for it at the end is
        // due to the refusal.
        server.Serve("/vidmill-5.7.zip", package);
        UpdateManager check(settings, folder, host, key.PublicKeyBase64());
        EXPECT_EQ(RunCheck(check), kUpdateError);
        EXPECT_FALSE(check.failure().empty());
        EXPECT_EQ(host.offers, 0);
        // A refused description does not count as a completed check, so the time of the last check
        // stays unset.
        EXPECT_EQ(settings.lastupdate, 0);
        EXPECT_EQ(settings.curversion, "5.6.0.0");
    }
    // The package was never asked for.
    for (const std::string& request : server.Requests()) {
        EXPECT_EQ(request.find("GET /vidmill-5.7.zip"), std::string::npos);
    }
}

TEST_F(UpdateCheckTest, AnOlderVersionIsOfferedWhenTheReleaseKeySignsIt) {
    PublishText(test::DescriptionText("5.5.0.0", "5.0.0.0", Signed()));
    server.Serve("/vidmill-5.7.zip", package);
    EXPECT_EQ(RunCheck(), kUpdateVerified);
    EXPECT_EQ(settings.updatever, "5.5.0.0");
}

TEST_F(UpdateCheckTest, AnUpperCaseDigestIsAccepted) {
    PackageEntry entry = Signed();
    // Hex digits mean the same in either case, so the comparison of digests must not depend on it.
    entry.md5 = Upper(entry.md5);
    Publish(entry);
    EXPECT_EQ(RunCheck(), kUpdateVerified);
}

TEST_F(UpdateCheckTest, NetworkFailuresEndInState8) {
    // No description on the server.
    EXPECT_EQ(RunCheck(), kUpdateNetError);
    EXPECT_EQ(settings.lastupdate, 0);

    // A server that is down.
    int port = 0;
    {
        // Started only to obtain a port. The server is destroyed at the closing brace, after which
        // nothing is expected to listen there.
        test::LocalHttpServer gone;
        // Cuts off the scheme and host; std::stoi then stops at the slash, so "4567/" gives 4567.
        port = std::stoi(gone.BaseUrl().substr(std::string("http://127.0.0.1:").size()));
    }
    settings.updateserver = "http://127.0.0.1:" + std::to_string(port) + "/";
    UpdateManager down(settings, folder, host, key.PublicKeyBase64());
    EXPECT_EQ(RunCheck(down), kUpdateNetError);

    // The package is missing.
    settings.updateserver = server.BaseUrl();
    PublishText(test::DescriptionText("5.7.0.0", "5.0.0.0", Signed()));
    UpdateManager noPackage(settings, folder, host, key.PublicKeyBase64());
    // The description and its signature are in order and only the package's path is unserved, so
    // this failure comes from the second stage of the check.
    EXPECT_EQ(RunCheck(noPackage), kUpdateNetError);
    EXPECT_FALSE(std::filesystem::exists(UpdateFile("vidmill-5.7")));
    EXPECT_FALSE(std::filesystem::exists(UpdateFile("vidmill-5.7.part")));
}

TEST_F(UpdateCheckTest, AnAbortedDownloadEndsInState6) {
    const PackageEntry entry = Signed();
    PublishText(test::DescriptionText("5.7.0.0", "5.0.0.0", entry));
    // Sends 3072 of 12,288 bytes and then holds the connection, which gives the test a fixed point
    // in the middle of the download.
    server.Stall("/" + entry.uri, std::string(12288, 'x'), 3072);
    manager.StartUpdateCheck();
    ASSERT_TRUE(host.RunUntilProgress(manager, 3072));
    EXPECT_EQ(manager.state(), kUpdateDownloading);
    // The total is the length of the served body, 12,288, not the 12,004 bytes signed in the
    // description.
    EXPECT_EQ(host.progress.back(), std::make_pair(std::int64_t{3072}, std::int64_t{12288}));
    EXPECT_EQ(manager.bytesExpected(), 12288);

    // As at program exit: abort, then the completion report arrives.
    manager.StopDownload();
    ASSERT_TRUE(host.RunUntilSettled(manager));
    EXPECT_EQ(manager.state(), kUpdateCancelled);
    EXPECT_FALSE(std::filesystem::exists(UpdateFile("vidmill-5.7")));
    EXPECT_FALSE(std::filesystem::exists(UpdateFile("vidmill-5.7.part")));
}

TEST_F(UpdateCheckTest, WhatAServerSendsIsBoundedAndAStallEndsTheCheck) {
    const PackageEntry entry = Signed();
    const std::string description = test::DescriptionText("5.7.0.0", "5.0.0.0", entry);
    // 65,536 bytes, so a single chunk already exceeds each limit tested: 16,384 for the
    // description, 256 for the signature and 12,004 for the package.
    const std::string chunk(64 * 1024, 'z');
    // Stalls are seen within a second or two instead of half a minute.
    const TransferLimits quick{1, 1000};
    struct Case {
        const char* name;
        // A function rather than data, because the cases reuse the same paths: each sets up the
        // server just before its own check. The package cases call Publish first and then replace
        // the package's route; the other way round, Publish would restore the good package.
        std::function<void()> publish;
        int state;
        std::string reason;
    };
    const Case cases[] = {
        {"an oversized description", [&] { server.Serve("/update.txt", std::string(64 * kMaxDescriptionBytes, 'd')); },
         kUpdateError, "the update description is larger than 16384 bytes"},
        {"an endless description", [&] { server.Stream("/update.txt", chunk, 0); }, kUpdateError,
         "the update description is larger than 16384 bytes"},
        {"an endless signature",
         [&] {
             server.Serve("/update.txt", description);
             server.Stream("/update.txt.sig", chunk, 0);
         },
         kUpdateError, "the update description's signature is larger than 256 bytes"},
        {"a package longer than signed",
         [&] {
             Publish(entry);
             // Four bytes over the signed size: 12,008 instead of 12,004.
             server.Serve("/" + entry.uri, package + "more");
         },
         kUpdateError, "the package is larger than " + std::to_string(package.size()) + " bytes"},
        {"an endless package",
         [&] {
             Publish(entry);
             server.Stream("/" + entry.uri, chunk, 0);
         },
         kUpdateError, "the package is larger than " + std::to_string(package.size()) + " bytes"},
        {"a trickling description", [&] { server.Stream("/update.txt", "ab", 200); }, kUpdateNetError,
         "the server stopped sending the update description (under 1000 bytes a second for 1 s)"},
        {"a trickling package",
         [&] {
             Publish(entry);
             // Two bytes at a time keep the connection active, so it is the minimum rate of 1000
             // bytes a second that ends this download, not a complete silence.
             server.Stream("/" + entry.uri, "ab", 200);
         },
         kUpdateNetError, "the server stopped sending the package (under 1000 bytes a second for 1 s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.publish();
        UpdateManager check(settings, folder, host, key.PublicKeyBase64(), quick);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunCheck(check), c.state);
        // The endless streams have no end of their own, so the check has to cut them off. The
        // bound also leaves room for the one-second stall limit.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(check.failure(), c.reason);
        // Nothing beyond the limits was kept, and nothing of the refused download.
        for (const auto& file : std::filesystem::recursive_directory_iterator(folder + "update")) {
            EXPECT_LE(file.file_size(), package.size()) << file.path();
            EXPECT_NE(file.path().extension(), ".part") << file.path();
        }
        EXPECT_FALSE(std::filesystem::exists(UpdateFile("vidmill-5.7")));
        EXPECT_TRUE(host.asked.empty());
    }
}

TEST_F(UpdateCheckTest, AStalledCheckCanBeAbortedAndCheckedAgain) {
    server.Stall("/update.txt", std::string(1000, 'd'), 10);
    manager.StartUpdateCheck();
    ASSERT_TRUE(host.RunUntilProgress(manager, 10));
    EXPECT_EQ(manager.state(), kUpdateChecking);
    manager.StopDownload();
    // The abort takes effect at once, before the queue runs. The download's completion report is
    // still to come, which the next check has to cope with.
    EXPECT_EQ(manager.state(), kUpdateCancelled);
    EXPECT_EQ(manager.failure(), "aborted");

    // The automatic check runs once; the user's check runs again, and its end is not
    // taken from the aborted download's report still waiting in the queue.
    PublishText(test::DescriptionText("5.6.0.0", "5.0.0.0", Signed()));
    manager.StartUpdateCheck();
    // The automatic start is used up even though its check was aborted, so the state does not
    // change.
    EXPECT_EQ(manager.state(), kUpdateCancelled);
    EXPECT_EQ(RunCheckNow(), kUpdateNewest);
    EXPECT_TRUE(manager.failure().empty());
    // One request for the stalled description plus two for the user's check, the description and
    // its signature. The next check adds two more.
    EXPECT_EQ(server.Requests().size(), 3u);
    // And again after a check that found nothing.
    EXPECT_EQ(RunCheckNow(), kUpdateNewest);
    EXPECT_EQ(server.Requests().size(), 5u);
    // After a failed one.
    server.Serve("/update.txt.sig", "not a signature");
    // Only the signature is replaced, so the description itself is still the valid one.
    EXPECT_EQ(RunCheckNow(), kUpdateError);
    EXPECT_FALSE(manager.failure().empty());
    PublishText(test::DescriptionText("5.6.0.0", "5.0.0.0", Signed()));
    EXPECT_EQ(RunCheckNow(), kUpdateNewest);
}

TEST_F(UpdateCheckTest, RedirectsAreFollowedWithinTheScheme) {
    server.Redirect("/update.txt", server.BaseUrl() + "moved/update.txt");
    const std::string text = test::DescriptionText("5.6.0.0", "5.0.0.0", Signed());
    server.Serve("/moved/update.txt", text);
    // The signature is served beside the original address, not under moved/: a redirect of the
    // description does not change where the signature is looked for. The three requests are the
    // two for the description and this one.
    server.Serve("/update.txt.sig", key.Sign(text));
    EXPECT_EQ(RunCheck(), kUpdateNewest);
    EXPECT_EQ(server.Requests().size(), 3u);

    UpdateManager other(settings, folder, host, key.PublicKeyBase64());
    server.Redirect("/update.txt", "https://127.0.0.1:1/update.txt");
    EXPECT_EQ(RunCheck(other), kUpdateNetError);
    EXPECT_EQ(server.Requests().size(), 4u);  // the https address was never asked
}

// The two cases below need a server at an address that is not loopback: they run in a
// network namespace of their own, which has one.
TEST_F(UpdateCheckTest, PlainHttpIsRefusedForOtherServers) {
    const std::optional<bool> passed = test::RunInOwnNetwork([this] {
        test::LocalHttpServer outside(test::kOutsideAddress);
        test::PublishDescription(outside, key, test::DescriptionText("5.7.0.0", "5.0.0.0", Signed()));
        settings.updateserver = outside.BaseUrl();
        UpdateManager check(settings, folder, host, key.PublicKeyBase64());
        EXPECT_EQ(RunCheck(check), kUpdateNetError);
        // Refused by the address alone: the server was never connected to.
        EXPECT_EQ(outside.Connections(), 0);
    });
    // An empty result means the namespace could not be created, so the test is skipped; it must be
    // ruled out before the value is read. False means that expectations inside failed.
    if (!passed) {
        GTEST_SKIP() << "this machine does not allow a network namespace of the test's own";
    }
    EXPECT_TRUE(*passed) << "failures are printed above";
}

TEST_F(UpdateCheckTest, ARedirectToAPlainHttpServerElsewhereIsAFailureNotAnAbort) {
    const std::optional<bool> passed = test::RunInOwnNetwork([this] {
        test::LocalHttpServer local;
        test::LocalHttpServer elsewhere(test::kOutsideAddress);
        const PackageEntry entry = Signed();
        test::PublishDescription(local, key, test::DescriptionText("5.7.0.0", "5.0.0.0", entry));
        // The description comes from loopback, where plain HTTP is accepted, so the check gets as
        // far as the package and only the redirect leads outside.
        local.Redirect("/" + entry.uri, elsewhere.BaseUrl() + entry.uri);
        elsewhere.Serve("/" + entry.uri, package);
        settings.updateserver = local.BaseUrl();
        UpdateManager check(settings, folder, host, key.PublicKeyBase64());
        // The transfer is ended by the client's own refusal here, and this must not be reported as
        // kUpdateCancelled, the state of a user's abort.
        EXPECT_EQ(RunCheck(check), kUpdateNetError);
        EXPECT_EQ(local.Requests().size(), 3u);  // the description, its signature and the package
        EXPECT_TRUE(elsewhere.Requests().empty());
        EXPECT_FALSE(std::filesystem::exists(UpdateFile("vidmill-5.7")));
        EXPECT_FALSE(std::filesystem::exists(UpdateFile("vidmill-5.7.part")));
    });
    if (!passed) {
        GTEST_SKIP() << "this machine does not allow a network namespace of the test's own";
    }
    EXPECT_TRUE(*passed) << "failures are printed above";
}

TEST_F(UpdateCheckTest, PackageNamesMayNotLeaveTheUpdateFolder) {
    // The description is properly signed, so the refusal rests on the name alone. It comes after
    // two requests, before the package is asked for.
    Publish(Signed("../escape.zip"));
    EXPECT_EQ(RunCheck(), kUpdateError);
    // Looked for without ".zip", since that ending is dropped when a package is stored.
    EXPECT_FALSE(std::filesystem::exists(folder + "escape"));
    EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
}  // namespace vidmill
