/*
 * Paints a background and, over it, one picture whose place is worked out again at each paint, so
 * a resize needs no stored layout. The setters only store and request a repaint.
 */
#include "CBaseWnd.h"

#include "pictures/Pictures.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace vidmill {

namespace {

// Clears the lowest bit after rounding, so 225 becomes 224.
int EvenRound(double value) { return static_cast<int>(std::lround(value)) & ~1; }

}  // namespace

QRect FitPictureRect(const QSize& picture, const QSize& area) {
    if (picture.isEmpty() || area.isEmpty()) {
        return {};
    }
    int width = area.width();
    int height = area.height();
    // The side that limits the scale keeps the area's length; the other one is scaled.
    if (static_cast<qint64>(picture.width()) * area.height() > static_cast<qint64>(picture.height()) * area.width()) {
        // The 64-bit cross products compare aspects without division or overflow. For 1920x1080 in
        // 400x300, 576000 > 432000, so the width stays 400, the height becomes 224 and the top is
        // 38.
        height = EvenRound(static_cast<double>(area.width()) * picture.height() / picture.width());
    } else {
        width = EvenRound(static_cast<double>(area.height()) * picture.width() / picture.height());
    }
    return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

CBaseWnd::CBaseWnd(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BaseWnd"));
    setCursor(Qt::ArrowCursor);
    // Qt no longer erases the background, so paintEvent must cover the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CBaseWnd::SetBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

bool CBaseWnd::LoadBitmap(const QString& path) {
    picture_ = LoadScreenPicture(path);
    update();
    return !picture_.isNull();
}

void CBaseWnd::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void CBaseWnd::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), background_);
    if (!picture_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(FitPictureRect(picture_.size(), size()), picture_);
    }
}

}  // namespace vidmill
