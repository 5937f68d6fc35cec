#pragma once

#include "DownloadThread.h"
#include "ReleaseKey.h"
#include "UpdateOffer.h"
#include "UpdateState.h"
#include "app/Settings.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vidmill {

class IUpdateHost;

// Whether an automatic check is due: never with updatemethod 2, otherwise when the last
// check that found no update lies more than 12 hours away from now (seconds since 1970).
bool IsUpdateCheckDue(const UpdateSettings& settings, std::int64_t now);

// The update check and download of one run of the program: fetches the server's
// description and its signature, uses it only when the release key signed it and it
// has not expired, offers or downloads the package it names, verifies it (the size,
// SHA-256 and MD5 the description binds, computed on the download thread as the bytes
// arrive) and hands it to the updater. Owned by
// the application and used on the user-interface thread; only the download runs on a
// thread of its own and reports through the host.
class UpdateManager : private IDownloadObserver {
public:
    // releaseKey: the key descriptions must be signed with; tests give a throwaway one,
    // and shorter stall limits.
    UpdateManager(UpdateSettings& settings, std::string programFolder, IUpdateHost& host,
                  std::string releaseKey = kReleasePublicKey, const TransferLimits& limits = {});
    ~UpdateManager() override;
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // Starts fetching the description; only while idle (the automatic check runs once),
    // and only when the updater exists in the program folder (without it checking is
    // silently off).
    void StartUpdateCheck();
    // The user's "Check now": starts a check again once the last one has ended, however
    // it ended (but not while a verified package waits to be installed).
    void CheckNow();
    // The main window's handler of kMsgUpdateFinished. A report that does not come from
    // the running download (one aborted before) is left alone.
    void OnDownloadFinished(int result);
    // Aborts a running check or download and waits for its thread (at exit, or the
    // user's Abort); the procedure ends as cancelled.
    void StopDownload();

    int state() const { return state_; }
    // The byte counts the download last reported (expected is 0 while unknown).
    std::int64_t bytesDone() const { return done_.load(); }
    std::int64_t bytesExpected() const { return expected_.load(); }
    const UpdateOffer& offer() const { return offer_; }
    // Why the last check or download was refused or failed; empty when it was not.
    const std::string& failure() const { return failure_; }
    std::string updateFolder() const;

private:
    void OnDescriptionFetched(int result);
    void OnSignatureFetched(int result);
    void OnPackageFetched(int result);
    void BeginCheck();
    void StartPackageDownload();
    bool StartDownload(const std::string& url, const std::filesystem::path& target, std::int64_t maxBytes);
    void Fail(int state, std::string reason);
    // Fails for a download that did not end well; what names what was downloaded.
    void FailDownload(int result, const char* what, std::int64_t maxBytes);
    void InstallPackage();

    void OnDownloadProgress(std::int64_t done, std::int64_t expected) override;
    void OnDownloadComplete(int result, std::int64_t elapsedMs) override;

    UpdateSettings& settings_;
    const std::string programFolder_;
    IUpdateHost& host_;
    const std::string releaseKey_;
    const TransferLimits limits_;
    // Everything below but the byte counts belongs to the user-interface thread.
    int state_ = kUpdateIdle;
    UpdateOffer offer_;
    bool fetchingSignature_ = false;
    std::string failure_;
    std::optional<std::filesystem::path> package_;
    PackageDigests received_;  // of the last download, taken when it ended
    std::string downloadFailure_;  // likewise, the network library's words
    std::unique_ptr<DownloadThread> download_;
    std::atomic<std::int64_t> done_{0};      // written by the download thread
    std::atomic<std::int64_t> expected_{0};  // written by the download thread
};

}  // namespace vidmill
