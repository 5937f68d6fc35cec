#pragma once

#include "FrameUpdateHost.h"
#include "UpdateStatus.h"
#include "updates/UpdateManager.h"

#include <QPointer>
#include <QStringList>
#include <string>
#include <vector>

namespace vidmill {

class CMainFrame;
class VidmillCore;
struct UpdateHooks;

// The update procedure in the window program. Owns the update manager and its host;
// fills the application's update hooks (the updater's command-line options, a package
// waiting from an earlier run, the check when due, the finished downloads, the release
// at exit) and gives the main frame its Help/Update command with the update dialog.
// User-interface thread.
class UpdateService : public IUpdateStatus {
public:
    // arguments: the program's command line, the program's name first; releaseKey: the
    // key update descriptions must be signed with (tests give a throwaway one).
    UpdateService(VidmillCore& core, const QStringList& arguments, const std::string& releaseKey = kReleasePublicKey);
    ~UpdateService() override;
    UpdateService(const UpdateService&) = delete;
    UpdateService& operator=(const UpdateService&) = delete;

    // Fills the hooks; the service outlives the application's use of them.
    void InstallHooks(UpdateHooks& hooks);
    // The main frame exists: reports go to it, its Help/Update command opens the dialog.
    void AttachFrame(CMainFrame& frame);
    // Shows the update dialog modally over the main frame.
    void OpenUpdateDialog();

    int State() const override;
    std::pair<qint64, qint64> Progress() const override;
    QString Failure() const override;
    void StartCheck() override;
    void AbortDownload() override;

private:
    VidmillCore& core_;
    std::vector<std::string> arguments_;  // after the program's name
    const std::string releaseKey_;
    FrameUpdateHost host_;
    UpdateManager manager_;
    QPointer<CMainFrame> frame_;
};

}  // namespace vidmill
