#include "CPlayerWnd.h"

#include "PanelFrame.h"
#include "PanelTemplates.h"

namespace vidmill {

CPlayerWnd::CPlayerWnd(QWidget* parent)
    : CResizableDialog(panel::kPlayerPanelSize, parent) {
    setObjectName(QStringLiteral("PlayerPanel"));
}

void CPlayerWnd::paintEvent(QPaintEvent*) { PaintPanelEdges(this, true, true); }

}  // namespace vidmill
