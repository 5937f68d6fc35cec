/*
 * Joins the application, the main frame and the update manager. The hooks forward the
 * application's events to the manager or to the free update functions, and frameCreated leads to
 * AttachFrame, which makes the dialog reachable. For that dialog the service is itself the
 * IUpdateStatus: state and failure come from the manager, the byte counts from the frame.
 */
#include "UpdateService.h"

#include "UpdateDlg.h"
#include "app/ProgramFolder.h"
#include "app/UpdateHooks.h"
#include "core/VidmillCore.h"
#include "frame/CMainFrame.h"
#include "frame/CommandIds.h"
#include "updates/UpdateHandOver.h"

#include <ctime>

namespace vidmill {

namespace {

// Starting at 1 skips the program's name; an empty list gives an empty result.
std::vector<std::string> AfterProgramName(const QStringList& arguments) {
    std::vector<std::string> after;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        after.push_back(arguments[i].toStdString());
    }
    return after;
}

}  // namespace

// Members are built in the order the class declares them, so host_ must stay declared before
// manager_, which receives it here. Destruction runs in reverse, and the manager goes first.
UpdateService::UpdateService(VidmillCore& core, const QStringList& arguments, const std::string& releaseKey)
    : core_(core),
      arguments_(AfterProgramName(arguments)),
      releaseKey_(releaseKey),
      host_(core.languages()),
      manager_(core.updateSettings(), ProgramFolder(), host_, releaseKey) {}

UpdateService::~UpdateService() = default;

void UpdateService::InstallHooks(UpdateHooks& hooks) {
    // The hooks capture this, so they must not be called after the service is destroyed.
    hooks.handleCommandLine = [this] {
        return HandleUpdateCommandLine(core_.updateSettings(), ProgramFolder(), arguments_);
    };
    hooks.applyPendingUpdate = [this] {
        return ApplyPendingUpdate(core_.updateSettings(), ProgramFolder(), host_, releaseKey_);
    };
    hooks.startCheckIfDue = [this] {
        if (IsUpdateCheckDue(core_.updateSettings(), std::time(nullptr))) {
            manager_.StartUpdateCheck();
        }
    };
    hooks.frameCreated = [this](CMainFrame& frame) { AttachFrame(frame); };
    hooks.downloadFinished = [this](qintptr result) { manager_.OnDownloadFinished(static_cast<int>(result)); };
    hooks.releaseDownload = [this] { manager_.StopDownload(); };
}

void UpdateService::AttachFrame(CMainFrame& frame) {
    frame_ = &frame;
    host_.SetFrame(&frame);
    frame.Commands().SetHandler(cmd::kUpdate, [this](int) { OpenUpdateDialog(); });
}

void UpdateService::OpenUpdateDialog() {
    UpdateDlg dialog(core_.languages(), *this, frame_);
    // exec() runs its own event loop, so the dialog's timer and events posted to the frame are
    // still handled while it is open.
    dialog.exec();
}

int UpdateService::State() const { return manager_.state(); }

std::pair<qint64, qint64> UpdateService::Progress() const {
    // No frame yet, or one already destroyed: an expected size of 0 means unknown, and the dialog
    // then shows no counts.
    if (frame_ == nullptr) {
        return {0, 0};
    }
    const auto [done, expected] = frame_->UpdateProgress();
    return {done, expected};
}

QString UpdateService::Failure() const { return QString::fromStdString(manager_.failure()); }

void UpdateService::StartCheck() { manager_.CheckNow(); }

void UpdateService::AbortDownload() { manager_.StopDownload(); }

}  // namespace vidmill
