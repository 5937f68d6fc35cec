/*
 * Draws a scroll button and times its scrolling, while the owner does the scrolling in answer to
 * the signals. One timer serves both delays: entering starts it with the long one, and its first
 * timeout switches it to the short one. Leaving and hiding both end in StopScrolling.
 */
#include "CInStylMenuButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace vidmill {

namespace {

constexpr int kFirstStepMs = 300;
constexpr int kRepeatMs = 10;

}  // namespace

CInStylMenuButton::CInStylMenuButton(Direction direction, QWidget* parent) : QWidget(parent), direction_(direction) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Takes effect on the running timer; the next enterEvent sets the long delay again.
        timer_.setInterval(kRepeatMs);
        emit step();
    });
}

void CInStylMenuButton::enterEvent(QEnterEvent*) {
    hover_ = true;
    timer_.start(kFirstStepMs);
    update();
}

void CInStylMenuButton::leaveEvent(QEvent*) { StopScrolling(); }

// A button hidden under the mouse must stop too, or its timer would go on sending steps.
void CInStylMenuButton::hideEvent(QHideEvent*) { StopScrolling(); }

void CInStylMenuButton::StopScrolling() {
    hover_ = false;
    timer_.stop();
    update();
}

void CInStylMenuButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Sent on the press, without waiting for the release.
        emit clicked();
    }
}

void CInStylMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton face;
    face.initFrom(this);
    face.rect = rect();
    face.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &face, &painter, this);
    // The triangle: dark grey, or black and moved 2 pixels outwards under the mouse.
    const int shift = hover_ ? (direction_ == kUp ? -2 : 2) : 0;
    const QPointF centre = QRectF(rect()).center() + QPointF(0, shift);
    const qreal half = 4.5;
    const qreal rise = direction_ == kUp ? -2.5 : 2.5;
    // y grows downwards, so a negative rise puts the tip above the centre and the base below it.
    // The triangle is 9 wide and 5 high.
    const QPointF points[3] = {centre + QPointF(-half, -rise), centre + QPointF(half, -rise), centre + QPointF(0, rise)};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hover_ ? QColor(0, 0, 0) : QColor(64, 64, 64));
    painter.drawPolygon(points, 3);
}

}  // namespace vidmill
