/*
 * Runs the update as a chain of downloads, each started from the handler of the one before:
 * description, signature, then package. A download thread only stores byte counts and posts
 * messages. The posted end comes back on the user-interface thread through OnDownloadFinished,
 * which uses state_ and fetchingSignature_ to pick the next step. Nothing from the description is
 * used before its signature has been checked, and the package is installed only after its digests
 * match. Failures pass through Fail or FailDownload, which leave a state from which CheckNow may
 * begin again.
 */
#include "UpdateManager.h"

#include "SignedDescription.h"
#include "UpdateDescription.h"
#include "UpdateHandOver.h"
#include "UpdateHost.h"
#include "UpdatePaths.h"
#include "app/Log.h"

#include <cstdlib>
#include <ctime>
#include <system_error>

namespace vidmill {

namespace {

// 43200 seconds; the comparison is strict, so a check exactly that old is not yet due.
constexpr std::int64_t kCheckIntervalSeconds = 12 * 60 * 60;

// lastupdate keeps the low 32 bits of the time; differences are taken in those bits so
// that the rule still works once the time no longer fits.
std::int64_t SecondsBetween(std::int64_t now, int lastupdate) {
    // Unsigned subtraction wraps: with now = 4294967306 (low bits 10) and lastupdate = -5 it gives
    // 15, the true distance.
    const auto diff = static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(lastupdate);
    // The sign is dropped, so a lastupdate more than 12 hours in the future, as after the clock
    // was set back, also makes a check due.
    return std::llabs(static_cast<std::int32_t>(diff));
}

}  // namespace

bool IsUpdateCheckDue(const UpdateSettings& settings, std::int64_t now) {
    return settings.updatemethod != 2 && SecondsBetween(now, settings.lastupdate) > kCheckIntervalSeconds;
}

// The settings and the host are kept by reference and must outlive the manager, whose destructor
// may still post to the host.
UpdateManager::UpdateManager(UpdateSettings& settings, std::string programFolder, IUpdateHost& host,
                             std::string releaseKey, const TransferLimits& limits)
    : settings_(settings),
      programFolder_(std::move(programFolder)),
      host_(host),
      releaseKey_(std::move(releaseKey)),
      limits_(limits) {}

// The byte counts are declared after download_ and so are destroyed before it; without this call a
// running thread could still write to them.
UpdateManager::~UpdateManager() { StopDownload(); }

std::string UpdateManager::updateFolder() const { return UpdateFolder(programFolder_); }

void UpdateManager::StopDownload() {
    if (!download_) {
        return;
    }
    // Once download_ is empty, a finish message already in the queue is ignored by
    // OnDownloadFinished and cannot move the cancelled procedure on.
    download_.reset();
    if (state_ == kUpdateChecking || state_ == kUpdateDownloading) {
        WriteLog("Update: the %s was aborted\n", state_ == kUpdateChecking ? "check" : "download");
        fetchingSignature_ = false;
        state_ = kUpdateCancelled;
        failure_ = "aborted";
        // The aborted transfer reports nothing more: its progress ends here.
        host_.PostUpdateFinished(kDownloadAborted, 0);
    }
}

void UpdateManager::StartUpdateCheck() {
    if (state_ == kUpdateIdle) {
        BeginCheck();
    }
}

void UpdateManager::CheckNow() {
    // While offered or verified, a modal question may still be open further up the call stack; a
    // new check would replace offer_ and the state beneath it.
    if (state_ != kUpdateChecking && state_ != kUpdateOffered && state_ != kUpdateDownloading &&
        state_ != kUpdateVerified) {
        BeginCheck();
    }
}

void UpdateManager::BeginCheck() {
    if (!IsRegularFile(programFolder_ + kUpdaterName)) {
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(updateFolder(), ec);
    failure_.clear();
    // Description and signature share kUpdateChecking; this flag alone tells OnDownloadFinished
    // which of the two has ended, so each check must begin with it cleared.
    fetchingSignature_ = false;
    state_ = kUpdateChecking;
    if (!StartDownload(settings_.updateserver + kServerDescriptionName, updateFolder() + kDescriptionName,
                       kMaxDescriptionBytes)) {
        Fail(kUpdateError, "the check could not be started");
    }
}

void UpdateManager::Fail(int state, std::string reason) {
    state_ = state;
    failure_ = std::move(reason);
    WriteLog("Update: %s\n", failure_.c_str());
}

// Sorts a failed download into an end state: aborted counts as cancelled and is not logged, too
// large is an update error, the rest are network errors. maxBytes serves only the text, such as
// "the package is larger than 5000 bytes".
void UpdateManager::FailDownload(int result, const char* what, std::int64_t maxBytes) {
    switch (result) {
    case kDownloadAborted:
        state_ = kUpdateCancelled;
        failure_ = "aborted";
        return;
    case kDownloadTooLarge:
        Fail(kUpdateError, std::string(what) + " is larger than " + std::to_string(maxBytes) + " bytes");
        return;
    case kDownloadStalled:
        Fail(kUpdateNetError, "the server stopped sending " + std::string(what) + " (under " +
                                  std::to_string(limits_.bytesPerSecond) + " bytes a second for " +
                                  std::to_string(limits_.seconds) + " s)");
        return;
    case kDownloadNotFound:
        Fail(kUpdateNetError, std::string(what) + " was not found: " + downloadFailure_);
        return;
    default:
        Fail(kUpdateNetError, std::string(what) + " could not be downloaded: " +
                                  (downloadFailure_.empty() ? "the address is not allowed" : downloadFailure_));
        return;
    }
}

bool UpdateManager::StartDownload(const std::string& url, const std::filesystem::path& target, std::int64_t maxBytes) {
    // Reset before the thread exists, since from then on the thread writes these counts.
    done_.store(0);
    expected_.store(0);
    // The cast is needed because IDownloadObserver is a private base: the conversion is allowed
    // here but not inside make_unique.
    download_ = std::make_unique<DownloadThread>(url, target, static_cast<IDownloadObserver&>(*this), maxBytes, limits_);
    if (!download_->Start()) {
        download_.reset();
        return false;
    }
    return true;
}

// The posted result is ignored because it may belong to an aborted download; the current
// download's own result decides, and a negative one leaves it running.
void UpdateManager::OnDownloadFinished(int) {
    if (!download_ || download_->result() < 0) {
        return;
    }
    // Everything needed is copied out before the reset, and the reset comes before the handlers,
    // because they may put the next download into download_.
    const int result = download_->result();
    received_ = download_->digests();
    downloadFailure_ = download_->failureText();
    download_.reset();
    if (state_ == kUpdateChecking && fetchingSignature_) {
        OnSignatureFetched(result);
    } else if (state_ == kUpdateChecking) {
        OnDescriptionFetched(result);
    } else if (state_ == kUpdateDownloading) {
        OnPackageFetched(result);
    }
}

// The description is only stored at this point; reading it waits until its signature lies beside
// it.
void UpdateManager::OnDescriptionFetched(int result) {
    if (result != kDownloadOk) {
        FailDownload(result, "the update description", kMaxDescriptionBytes);
        return;
    }
    fetchingSignature_ = true;
    const std::filesystem::path description = updateFolder() + kDescriptionName;
    if (!StartDownload(settings_.updateserver + kServerSignatureName, SignatureFileOf(description),
                       kMaxSignatureBytes)) {
        Fail(kUpdateError, "the signature download could not be started");
    }
}

void UpdateManager::OnSignatureFetched(int result) {
    fetchingSignature_ = false;
    const std::string description = updateFolder() + kDescriptionName;
    // Handled ahead of FailDownload, which would class a missing file as a network error; an
    // unsigned description is an update error.
    if (result == kDownloadNotFound) {
        Fail(kUpdateError, "the update description comes without its signature");
        return;
    }
    if (result != kDownloadOk) {
        FailDownload(result, "the update description's signature", kMaxSignatureBytes);
        return;
    }
    std::string reason;
    const int read =
        ReadSignedDescription(description, releaseKey_, settings_.curversion, std::time(nullptr), offer_, reason);
    if (read == kDescriptionRefused) {
        Fail(kUpdateError, reason);
        return;
    }
    // Only this outcome moves lastupdate, so a failed check or a declined offer does not put off
    // the next automatic one.
    if (read != kDescriptionUpdate) {
        state_ = kUpdateNewest;
        settings_.lastupdate = static_cast<int>(static_cast<std::uint32_t>(std::time(nullptr)));
        return;
    }
    state_ = kUpdateOffered;
    // Methods 0 and 2 ask first; with any other value the package is downloaded without showing
    // the offer.
    const bool withoutAsking = settings_.updatemethod != 0 && settings_.updatemethod != 2;
    if (withoutAsking || host_.OfferUpdate(offer_, description)) {
        StartPackageDownload();
    } else {
        state_ = kUpdateCancelled;
    }
}

void UpdateManager::StartPackageDownload() {
    package_ = LocalPackagePath(updateFolder(), offer_.packageUri);
    if (!package_) {
        Fail(kUpdateError, "the package's name " + offer_.packageUri + " leaves the update folder");
        return;
    }
    std::error_code ec;
    // The package's name may contain folders: "v2/pkg.zip" is stored as "v2/pkg" and needs "v2" to
    // exist.
    std::filesystem::create_directories(package_->parent_path(), ec);
    state_ = kUpdateDownloading;
    // The signed size doubles as the transfer limit, so a longer package already fails as too
    // large.
    if (!StartDownload(settings_.updateserver + offer_.packageUri, *package_, offer_.packageSize)) {
        Fail(kUpdateError, "the package download could not be started");
    }
}

void UpdateManager::OnPackageFetched(int result) {
    if (result != kDownloadOk) {
        FailDownload(result, "the package", offer_.packageSize);
        return;
    }
    // Compares what was computed while the bytes arrived, so the stored file is not read again
    // here.
    if (!DigestsMatch(received_, offer_.packageSize, offer_.packageSha256, offer_.packageMd5)) {
        Fail(kUpdateError, "the package is not the one the signed description names");
        std::error_code ec;
        std::filesystem::remove(*package_, ec);
        return;
    }
    state_ = kUpdateVerified;
    if (host_.AskOkCancel("update_ok")) {
        InstallPackage();
    } else {
        // Remembered for ApplyPendingUpdate at a later start; the state stays verified, which
        // keeps CheckNow from starting over.
        settings_.updatefile = offer_.packageUri;
        settings_.updatever = offer_.LatestVersion;
    }
}

// Needs package_ to be set, which StartPackageDownload does before any package can arrive. Closing
// is requested only after a successful start, as the updater waits for this process to end.
void UpdateManager::InstallPackage() {
    const bool started = offer_.fullSetup ? StartFullSetup(settings_, programFolder_, *package_)
                                          : StartUpdater(settings_, programFolder_, *package_, offer_.LatestVersion);
    if (started) {
        host_.RequestClose();
    } else {
        Fail(kUpdateError, offer_.fullSetup ? "the setup program could not be started" : "the updater could not be started");
    }
}

// Runs on the download thread, so it may touch only the atomic counts and the host's posting
// function, not state_ or offer_.
void UpdateManager::OnDownloadProgress(std::int64_t done, std::int64_t expected) {
    done_.store(done);
    expected_.store(expected);
    host_.PostUpdateProgress(done, expected);
}

void UpdateManager::OnDownloadComplete(int result, std::int64_t elapsedMs) { host_.PostUpdateFinished(result, elapsedMs); }

}  // namespace vidmill
