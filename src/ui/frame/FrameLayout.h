#pragma once

#include <QRect>

namespace vidmill {

// What the frame's layout depends on: the client size and the panels' kept sizes.
struct FrameLayoutInput {
    QSize client;          // W x H
    bool menuVisible = true;
    int menuHeight = 0;    // MB, the menu bar's height whether shown or not
    int paramWidth = 0;    // Pw
    QSize player;          // Yw x Yh
    int mainHeight = 0;    // Mh
};

// Where the menu bar and the five panels go.
struct FrameLayoutRects {
    QRect menuBar;
    QRect buttonBar;
    QRect taskList;
    QRect mainPanel;
    QRect paramPanel;
    QRect playerPanel;
    int paramOffset = 0;  // the parameter panel's offset for its own controls (-top)
};

// The button bar's height under a visible menu bar; without it the bar also takes the
// menu bar's strip.
constexpr int kButtonBarHeight = 43;

// The left column (button bar, task list, main panel) takes the width the parameter
// panel leaves; the parameter panel stands above the player panel on the right.
FrameLayoutRects ComputeFrameLayout(const FrameLayoutInput& in);

}  // namespace vidmill
