/*
 * Draws one or two edge lines onto a panel; call it from the panel's paint event, where Qt allows
 * painting on widgets.
 */
#include "PanelFrame.h"

#include "skin/SkinManager.h"

#include <QPainter>
#include <QWidget>

namespace vidmill {

void PaintPanelEdges(QWidget* panel, bool top, bool left) {
    QPainter painter(panel);
    painter.setPen(SkinManager::Colors().border);
    if (top) {
        painter.drawLine(0, 0, panel->width() - 1, 0);
    }
    if (left) {
        painter.drawLine(0, 0, 0, panel->height() - 1);
    }
}

}  // namespace vidmill
