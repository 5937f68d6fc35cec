/*
 * Converts window rectangles to and from their stored form and chooses where the main window
 * starts.
 */
#include "WindowPlacement.h"

#include <algorithm>

namespace vidmill {

IntRect ToIntRect(const QRect& rect) {
    // QRect's own right() is left + width - 1, so the exclusive edges are computed from the size:
    // a 100 x 50 rectangle at (10, 20) becomes 10, 20, 110, 70.
    return IntRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect ToQRect(const IntRect& rect) { return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top); }

Placement PlaceMainWindow(const QRect& workArea, const QRect& desktop, const IntRect& stored, int storedState) {
    Placement out;
    out.maximized = storedState == 1;
    const QRect shrunk = workArea.adjusted(10, 10, -10, -10);
    const bool empty = stored.right <= stored.left || stored.bottom <= stored.top;
    if (!empty && ToQRect(stored).intersects(shrunk)) {
        out.geometry = ToQRect(stored);
    } else {
        // The larger value is taken for each side separately: 900 x 500 against 780 x 580 gives
        // 900 x 580.
        const QSize size(std::max(kDefaultFrameSize.width(), kMinimumFrameSize.width()),
                         std::max(kDefaultFrameSize.height(), kMinimumFrameSize.height()));
        out.geometry = QRect(QPoint(0, 0), size);
        out.geometry.moveCenter(desktop.center());
        // On a screen smaller than the window its title bar stays reachable.
        out.geometry.moveTopLeft(QPoint(std::max(out.geometry.left(), workArea.left()),
                                        std::max(out.geometry.top(), workArea.top())));
    }
    return out;
}

}  // namespace vidmill
