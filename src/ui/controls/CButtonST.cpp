/*
 * Paints a button whose look follows from its state at paint time: Qt keeps enabled, down and
 * checked, while the enter and leave events keep hover_. CurrentFrame turns these into a frame
 * number, which paintEvent uses as an index into the strip.
 */
#include "CButtonST.h"

#include <QBitmap>
#include <QEnterEvent>
#include <QPainter>

namespace vidmill {

CButtonST::CButtonST(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    // Reachable with Tab, but a click does not take the focus.
    setFocusPolicy(Qt::TabFocus);
}

void CButtonST::SetBitmaps(const QPixmap& strip, const QColor& transparent) {
    strip_ = strip;
    if (!strip_.isNull() && !strip_.hasAlphaChannel()) {
        strip_.setMask(strip_.createMaskFromColor(transparent, Qt::MaskInColor));
    }
    const qreal ratio = strip_.devicePixelRatio();
    // A 256x64 strip at ratio 2 gives a 32x32 button.
    frameSize_ = QSize(qRound(strip_.width() / 4 / ratio), qRound(strip_.height() / ratio));
    if (!strip_.isNull()) {
        setFixedSize(frameSize_);
    }
    update();
}

void CButtonST::SetTooltipText(const QString& text) {
    if (!text.isEmpty()) {
        setToolTip(text);
    }
}

CButtonST::Frame CButtonST::CurrentFrame() const {
    // The order sets the priority: a disabled button looks disabled even when checked, and a
    // pressed one ignores hover_.
    if (!isEnabled()) {
        return kDisabled;
    }
    if (isDown() || isChecked()) {
        return kPressed;
    }
    return hover_ ? kHot : kNormal;
}

QSize CButtonST::sizeHint() const { return strip_.isNull() ? QSize(32, 32) : frameSize_; }

void CButtonST::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Frame frame = CurrentFrame();
    if (!strip_.isNull()) {
        const int width = strip_.width() / 4;
        // The source is counted in strip pixels, not screen units: in a 256-pixel strip kPressed
        // starts at 128 and is 64 wide.
        painter.drawPixmap(rect(), strip_, QRect(width * frame, 0, width, strip_.height()));
        return;
    }
    // Without a picture: a flat face with a frame while hot or pressed, else the text.
    if (frame == kHot || frame == kPressed) {
        painter.fillRect(rect(), frame == kHot ? QColor(182, 190, 210) : QColor(133, 146, 181));
        painter.setPen(palette().color(QPalette::Highlight));
        // The outline extends one pixel past the rectangle's right and bottom, hence the
        // reduction.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void CButtonST::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CButtonST::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace vidmill
