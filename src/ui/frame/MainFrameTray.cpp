#include "CMainFrame.h"
#include "FrameEvents.h"
#include "MenuResources.h"
#include "TrayTooltip.h"
#include "core/VidmillCore.h"
#include "panels/CListWnd.h"

#include <QCursor>

namespace vidmill {

QString CMainFrame::TrayTooltipText() const {
    return FormatTrayTooltip(Languages(), settings_.background, listWnd_->Counts());
}

void CMainFrame::HideToTray() {
    if (!isMinimized() && isVisible()) {
        restoreMaximized_ = isMaximized();
    }
    tray_.SetTooltip(TrayTooltipText());
    tray_.HideToTray();
    // The counts change while the window is away; the tooltip follows them.
    tipTimer_.start();
}

void CMainFrame::RestoreFromTray() {
    tray_.Remove();
    tipTimer_.stop();
    if (restoreMaximized_) {
        showMaximized();
    } else {
        showNormal();
    }
    raise();
    activateWindow();
}

void CMainFrame::ComeForward() {
    if (tray_.IsPresent() || isHidden()) {
        RestoreFromTray();
        return;
    }
    // A window on the screen keeps its size: a minimised one comes back maximised
    // when it was maximised before.
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    raise();
    activateWindow();
}

void CMainFrame::OnTrayCallback(qintptr mouseMessage) {
    switch (mouseMessage) {
    case msg::kMouseMove:
        tray_.SetTooltip(TrayTooltipText());
        break;
    case msg::kLeftButtonUp:
    case msg::kBalloonClick:
        RestoreFromTray();
        break;
    case msg::kRightButtonUp:
        ShowPopupMenu(this, menu::kTray, QCursor::pos());
        break;
    default:
        break;
    }
}

}  // namespace vidmill
