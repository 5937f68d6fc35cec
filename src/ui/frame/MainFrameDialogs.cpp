// The frame's dialogs: the about box, the options and the log window.
#include "CMainFrame.h"
#include "CommandIds.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CConfigSheet.h"
#include "dialogs/CLogDialog.h"
#include "panels/CListWnd.h"

namespace vidmill {

void CMainFrame::RegisterDialogCommands() {
    commands_.SetHandler(cmd::kAbout, [this](int) {
        CAboutDlg about(Languages(), this);
        about.exec();
    });
    commands_.SetHandler(cmd::kOptions, [this](int) {
        CConfigSheet options(settings_, Languages(), tasks_, this);
        if (options.exec() == QDialog::Accepted) {
            ApplyMenuVisibility();
            // Tasks paused or started by a new limit show their state at once.
            listWnd_->RefreshRows();
        }
    });
    SetLogWindowFactory([](CMainFrame& frame) -> QWidget* {
        auto* log = new CLogDialog(
            frame.Languages(), [&frame](int row) { return frame.ListWnd()->LogText(row); }, &frame);
        // The log follows the row the task list reports while it is open.
        connect(&frame, &CMainFrame::taskLogRequested, log, &CLogDialog::ShowTaskLog);
        return log;
    });
}

}  // namespace vidmill
