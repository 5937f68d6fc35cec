#include "CMainWnd.h"

#include "PanelFrame.h"
#include "PanelTemplates.h"

namespace vidmill {

CMainWnd::CMainWnd(QWidget* parent)
    : CResizableDialog(panel::kMainPanelSize, parent) {
    setObjectName(QStringLiteral("MainPanel"));
}

QString CMainWnd::OutputFolder() const { return {}; }

void CMainWnd::paintEvent(QPaintEvent*) { PaintPanelEdges(this, true, false); }

}  // namespace vidmill
