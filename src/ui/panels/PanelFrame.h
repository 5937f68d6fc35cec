#pragma once

class QWidget;

namespace vidmill {

// Draws the thin line in the look's border colour along the edges a panel shares with
// its neighbours, so that the frame's panels read as separate areas.
void PaintPanelEdges(QWidget* panel, bool top, bool left);

}  // namespace vidmill
