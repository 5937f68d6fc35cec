/*
 * Turns a press on the channel into a jump of the thumb followed by an ordinary drag, and merges
 * three kinds of movement into one signal. Clicks emit scrolled directly, drags pass it on from
 * sliderMoved, and keys reach it through actionTriggered. A released signal follows when the mouse
 * button or a movement key comes up.
 */
#include "CJumpSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace vidmill {

CJumpSlider::CJumpSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::NoTicks);
    connect(this, &QSlider::sliderMoved, this, &CJumpSlider::scrolled);
    connect(this, &QSlider::actionTriggered, this, [this](int action) {
        // Key steps land after the action; drags report through sliderMoved.
        if (action != QAbstractSlider::SliderMove) {
            // During actionTriggered the slider position is already the new one while value()
            // still holds the old, so the position is reported.
            emit scrolled(sliderPosition());
        }
    });
}

int CJumpSlider::ValueAt(int x) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre travels from half a handle inside the groove's left to its right.
    const int left = groove.left() + handle.width() / 2;
    // With a groove from 0, 200 wide, and a handle of 20, left is 10 and span 180, so x = 100
    // gives 90 of 180, the middle of the range. Positions outside the span give the minimum or
    // maximum.
    const int span = groove.width() - handle.width();
    return QStyle::sliderValueFromPosition(minimum(), maximum(), x - left, std::max(span, 1));
}

void CJumpSlider::mousePressEvent(QMouseEvent* event) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (event->button() == Qt::LeftButton && !handle.contains(event->position().toPoint())) {
        setSliderPosition(ValueAt(event->position().toPoint().x()));
        // The slider is not down yet, so setSliderPosition emits no sliderMoved and the jump has
        // to be reported here.
        emit scrolled(sliderPosition());
    }
    // The thumb is under the mouse now: the press goes on as a drag.
    QSlider::mousePressEvent(event);
}

void CJumpSlider::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit released(value());
    }
}

void CJumpSlider::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // A held key also sends auto-repeat releases; just the real one ends the movement.
        if (!event->isAutoRepeat()) {
            emit released(value());
        }
        break;
    default:
        break;
    }
}

}  // namespace vidmill
