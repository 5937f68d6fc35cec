#include "CParamWnd.h"

#include "PanelFrame.h"
#include "PanelTemplates.h"

namespace vidmill {

CParamWnd::CParamWnd(QWidget* parent)
    : CResizableDialog(panel::kParamPanelSize, parent) {
    setObjectName(QStringLiteral("ParamPanel"));
}

void CParamWnd::paintEvent(QPaintEvent*) { PaintPanelEdges(this, false, true); }

}  // namespace vidmill
