/*
 * Paints the task list's state pictures with vector calls instead of loading image files. Draw
 * prepares a transparent canvas and hands its painter to one of the shape functions, whose
 * coordinates are pixels on that canvas. The two public functions keep the finished icons in
 * function-local statics, so each shape is painted once, on first use, and later calls return
 * copies.
 */
#include "StatusIcons.h"

#include "jobs/VideoTask.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <map>

namespace vidmill {

namespace {

constexpr int kSize = 16;

// The painter arrives with no brush, so the circle stays hollow.
void DrawReady(QPainter& p) {
    p.setPen(QPen(QColor(150, 150, 150), 1.4));
    p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
}

void DrawStopped(QPainter& p) {
    p.setBrush(QColor(120, 120, 120));
    p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 1.5, 1.5);
}

void DrawRunning(QPainter& p) {
    p.setBrush(QColor(46, 160, 67));
    QPainterPath path;
    path.moveTo(4, 2.5);
    path.lineTo(13.5, 8);
    path.lineTo(4, 13.5);
    path.closeSubpath();
    p.drawPath(path);
}

void DrawCompleted(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 110, 200), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(2.5, 8.5);
    path.lineTo(6.5, 12.5);
    path.lineTo(13.5, 3.5);
    p.drawPath(path);
}

void DrawPaused(QPainter& p) {
    p.setBrush(QColor(230, 140, 20));
    p.drawRect(QRectF(3.5, 3, 3.5, 10));
    p.drawRect(QRectF(9, 3, 3.5, 10));
}

// The disc comes before the pen is set, so it has no outline; the white pen then serves the cross
// alone.
void DrawFailed(QPainter& p) {
    p.setBrush(QColor(210, 40, 40));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
}

void DrawQueued(QPainter& p) {
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(110, 110, 110), 1.4));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.drawLine(QPointF(8, 8), QPointF(8, 4.5));
    p.drawLine(QPointF(8, 8), QPointF(10.5, 9.5));
}

void DrawInterrupted(QPainter& p) {
    p.setBrush(QColor(225, 160, 20));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(9.5, 3.5);
    path.lineTo(6.5, 8);
    path.lineTo(9.5, 8);
    path.lineTo(6.5, 12.5);
    // drawPath fills even an open path as if it were closed; without a brush only the zigzag's
    // stroke appears.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Shape functions start with antialiasing on, no pen and Qt's default empty brush, so each must
// set what it needs or nothing shows.
QIcon Draw(void (*draw)(QPainter&)) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    draw(painter);
    // Painting has to be finished before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

QIcon StatusIcon(int taskState) {
    // Built on the first call rather than at program start, because a QPixmap needs the
    // application object to exist.
    static const std::map<int, QIcon> icons = {
        {kTaskReady, Draw(DrawReady)}, {kTaskStopped, Draw(DrawStopped)}, {kTaskRunning, Draw(DrawRunning)}, {kTaskCompleted, Draw(DrawCompleted)},
        {kTaskPaused, Draw(DrawPaused)},   {kTaskFailed, Draw(DrawFailed)},   {kTaskQueued, Draw(DrawQueued)}};
    const auto it = icons.find(taskState);
    // A state without an entry gives a null icon.
    return it == icons.end() ? QIcon() : it->second;
}

QIcon InterruptedIcon() {
    static const QIcon icon = Draw(DrawInterrupted);
    return icon;
}

}  // namespace vidmill
