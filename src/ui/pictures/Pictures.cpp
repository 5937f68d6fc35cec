/*
 * Turns files of the data folder into pictures. Button strips and the program icon go through
 * RenderSvg, which draws vectors at the wanted pixel size; LoadScreenPicture instead picks between
 * ready-made bitmaps. Unreadable files show up as null pictures, not as errors.
 */
#include "Pictures.h"

#include "app/ProgramFolder.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

namespace vidmill {

namespace {

QString DataPath(const char* relative) { return QString::fromStdString(DataFolder()) + QLatin1String(relative); }

}  // namespace

// Without a QGuiApplication the ratio is 1.
qreal PictureRatio() {
    return std::max<qreal>(1.0, qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                                    ? qApp->devicePixelRatio()
                                    : 1.0);
}

// A size of 32 x 32 at ratio 1.5 gives 48 x 48 pixels that still count as 32 x 32 in layouts. The
// inner block ends the painter before the pixmap is changed and returned.
QPixmap RenderSvg(const QString& path, const QSize& size, qreal ratio) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return {};
    }
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QImage LoadScreenPicture(const QString& path, qreal ratio) {
    if (ratio > 1.0) {
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        // A dot inside a folder name is no extension, so such a path gets no twin.
        if (dot > path.lastIndexOf(QLatin1Char('/'))) {
            QImage twin(path.left(dot) + QStringLiteral("@2x") + path.mid(dot));
            if (!twin.isNull()) {
                twin.setDevicePixelRatio(2.0);
                return twin;
            }
        }
    }
    return QImage(path);
}

QPixmap LoadButtonStrip(const QString& name, const QSize& frame) {
    return RenderSvg(DataPath("icons/buttons/") + name + QStringLiteral(".svg"), QSize(frame.width() * 4, frame.height()));
}

// Ratio 1 makes each size count real pixels.
QIcon ProgramIcon() {
    QIcon icon;
    const QString path = DataPath("icons/vidmill.svg");
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QPixmap pixmap = RenderSvg(path, QSize(size, size), 1.0);
        if (!pixmap.isNull()) {
            icon.addPixmap(pixmap);
        }
    }
    return icon;
}

}  // namespace vidmill
