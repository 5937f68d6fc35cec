#pragma once

#include "i18n/XmlDocument.h"

#include <QRect>

namespace vidmill {

// The main window's size when no usable rectangle was stored.
constexpr QSize kDefaultFrameSize{900, 500};
// The smallest size the user can give the main window.
constexpr QSize kMinimumFrameSize{780, 580};

struct Placement {
    QRect geometry;
    bool maximized = false;
};

// Where the main window starts: the stored rectangle when it is not empty and meets
// the work area shrunk by 10 pixels on each side; otherwise the default size (raised
// to the minimum) centred on the desktop.
Placement PlaceMainWindow(const QRect& workArea, const QRect& desktop, const IntRect& stored, int storedState);

// The stored form of a window rectangle (right and bottom exclusive) and back.
IntRect ToIntRect(const QRect& rect);
QRect ToQRect(const IntRect& rect);

}  // namespace vidmill
