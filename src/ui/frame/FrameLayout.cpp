/*
 * Works out the frame's rectangles by plain arithmetic on the client size and the kept panel
 * sizes, without touching a widget.
 */
#include "FrameLayout.h"

namespace vidmill {

FrameLayoutRects ComputeFrameLayout(const FrameLayoutInput& in) {
    const int width = in.client.width();
    const int height = in.client.height();
    const int left = width - in.paramWidth;
    const int top = in.menuVisible ? in.menuHeight : 0;
    // With a menu height of 20 the bar is 43 high from y 20 or 63 high from y 0, so the task list
    // starts at 63 either way.
    const int barHeight = in.menuVisible ? kButtonBarHeight : kButtonBarHeight + in.menuHeight;

    FrameLayoutRects out;
    out.buttonBar = QRect(0, top, left, barHeight);
    out.taskList = QRect(0, top + barHeight, left, height - in.mainHeight - barHeight - top);
    out.mainPanel = QRect(0, height - in.mainHeight, left, in.mainHeight);
    out.paramPanel = QRect(left, top, in.paramWidth, height - in.player.height() - top);
    out.playerPanel = QRect(left, height - in.player.height(), in.player.width(), in.player.height());
    out.menuBar = QRect(0, 0, width, in.menuHeight);
    out.paramOffset = -top;
    return out;
}

}  // namespace vidmill
