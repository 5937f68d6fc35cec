#pragma once

#include <QColor>
#include <QPalette>
#include <string>

namespace vidmill {

// The colours a look paints with: the toolkit palette plus the gradients of the bars.
struct SkinColors {
    QColor window;
    QColor windowText;
    QColor base;
    QColor alternateBase;
    QColor text;
    QColor button;
    QColor buttonText;
    QColor highlight;
    QColor highlightedText;
    QColor border;
    QColor barTop;     // button bar gradient
    QColor barBottom;
    QColor menuBar;    // menu bar face
    QColor toolTipBase;
    QColor toolTipText;
    QColor link;
    QColor placeholderText;
};

// The colours of a look: "aroma" a blue theme, "simple" an aqua theme, anything else
// the toolkit's plain look; skins other than the plain look take the monochrome tint
// of skincolor 1 to 8 (0: no tint).
SkinColors MakeSkinColors(const std::string& skinstyle, int skincolor);
QPalette MakePalette(const SkinColors& colors);

// The process-wide look; user-interface thread only.
class SkinManager {
public:
    // Loads the look with its tint and repaints every window.
    static void Apply(const std::string& skinstyle, int skincolor);
    // Back to the plain look (shut-down).
    static void Unload();
    static const SkinColors& Colors();
    static const std::string& Style();
};

}  // namespace vidmill
