#pragma once

namespace vidmill {

// Where the update procedure stands; one value for the whole program, changed on the
// user-interface thread and shown by the update dialog.
enum UpdateState : int {
    kUpdateIdle = 0,         // nothing done yet
    kUpdateChecking = 1,     // fetching the description
    kUpdateOffered = 2,      // an update was found and is being offered
    kUpdateDownloading = 3,  // downloading the package
    kUpdateVerified = 4,     // package downloaded and verified; the user was asked to install
    kUpdateNewest = 5,       // no newer version, or no usable description
    kUpdateCancelled = 6,    // the offer was declined or the download aborted
    kUpdateError = 7,        // the update could not be started or the package failed verification
    kUpdateNetError = 8,     // network error
};

// Messages the download reports to the main window with.
constexpr int kMsgUpdateFinished = 0x2401;  // a download ended: result code, elapsed milliseconds
constexpr int kMsgUpdateProgress = 0x2402;  // bytes done, bytes expected

}  // namespace vidmill
