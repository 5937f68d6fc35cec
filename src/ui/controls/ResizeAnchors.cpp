/*
 * Stores each control's corners as offsets from percentage points of the host, and rebuilds the
 * geometry from them whenever the event filter sees the host resized or its window state changed.
 * A control must have its intended geometry, and the host its design size, before AddAnchor is
 * called, because the offsets are measured at that moment.
 */
#include "ResizeAnchors.h"

#include <QEvent>
#include <QSizeGrip>
#include <QStyle>
#include <QWidget>

namespace vidmill {

ResizeAnchors::ResizeAnchors(QWidget* host) : QObject(host), host_(host) { host_->installEventFilter(this); }

QPoint ResizeAnchors::AnchorPoint(Anchor anchor) const {
    return QPoint(host_->width() * anchor.x / 100, host_->height() * anchor.y / 100);
}

void ResizeAnchors::AddAnchor(QWidget* control, Anchor topLeft, Anchor bottomRight) {
    // Done at the first anchor only, so later calls cannot raise the minimum after the window has
    // grown.
    if (!minimumSet_ && host_->isWindow()) {
        host_->setMinimumSize(host_->size());
        minimumSet_ = true;
    }
    const QRect rect = control->geometry();
    // The right and bottom edges are exclusive, as the rectangle of a window is.
    const QPoint bottomRightEdge(rect.x() + rect.width(), rect.y() + rect.height());
    // In a host 400 wide, a right edge at 390 anchored at 100 percent stores -10; at width 500
    // Arrange puts it at 490. If the left edge is anchored at 0 percent, the control widens by
    // 100.
    entries_.push_back(Entry{control, topLeft, bottomRight, rect.topLeft() - AnchorPoint(topLeft),
                             bottomRightEdge - AnchorPoint(bottomRight)});
    UpdateGrip();
}

void ResizeAnchors::Arrange() {
    for (const Entry& entry : entries_) {
        // The QPointer turns null when the control is destroyed, so its entry is passed over.
        if (entry.control == nullptr) {
            continue;
        }
        const QPoint topLeft = AnchorPoint(entry.topLeft) + entry.topLeftOffset;
        const QPoint bottomRight = AnchorPoint(entry.bottomRight) + entry.bottomRightOffset;
        entry.control->setGeometry(QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())));
    }
    UpdateGrip();
}

void ResizeAnchors::UpdateGrip() {
    if (!host_->isWindow()) {
        return;
    }
    if (grip_ == nullptr) {
        grip_ = new QSizeGrip(host_);
    }
    const int extent = host_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    grip_->setGeometry(host_->width() - extent, host_->height() - extent, extent, extent);
    grip_->setVisible(!host_->isMaximized());
    // Controls created after the grip would otherwise cover it.
    grip_->raise();
}

bool ResizeAnchors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange)) {
        Arrange();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vidmill
