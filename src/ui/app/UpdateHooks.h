#pragma once

#include <QtGlobal>
#include <functional>

namespace vidmill {

class CMainFrame;

// What the window program asks of the update component at its places in start-up,
// running and shut-down. Empty hooks do nothing.
struct UpdateHooks {
    // Start-up, after the languages: acts on update options of the command line; true
    // when there were any (the settings are then saved).
    std::function<bool()> handleCommandLine;
    // Start-up, when there were none: starts installing a downloaded update; true when
    // the updater took over and this process must end.
    std::function<bool()> applyPendingUpdate;
    // The main frame was created: download reports, the update command and the update
    // windows go to it.
    std::function<void(CMainFrame& frame)> frameCreated;
    // End of start-up: starts the automatic check when it is due.
    std::function<void()> startCheckIfDue;
    // The download finished (0x2401 with its result).
    std::function<void(qintptr result)> downloadFinished;
    // Shut-down: stops and releases the downloader.
    std::function<void()> releaseDownload;
};

}  // namespace vidmill
