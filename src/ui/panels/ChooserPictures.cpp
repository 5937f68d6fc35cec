/*
 * Loads catalogue pictures through Qt's pixmap cache and builds their paths.
 */
#include "ChooserPictures.h"

#include "app/ProgramFolder.h"
#include "pictures/Pictures.h"

#include <QBitmap>
#include <QImage>
#include <QPixmapCache>

namespace vidmill {

QPixmap LoadCataloguePicture(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    const qreal ratio = PictureRatio();
    // The ratio is part of the key, so a picture loaded for one screen scale is not reused at
    // another.
    const QString cacheKey = QStringLiteral("vidmill-catalogue:%1:").arg(ratio) + path;
    QPixmap picture;
    if (QPixmapCache::find(cacheKey, &picture)) {
        return picture;
    }
    const QImage image = LoadScreenPicture(path, ratio);
    // A failure is not cached, so the next call tries again.
    if (image.isNull()) {
        return {};
    }
    picture = QPixmap::fromImage(image);
    if (!image.hasAlphaChannel()) {
        picture.setMask(picture.createMaskFromColor(QColor(255, 255, 255), Qt::MaskInColor));
    }
    QPixmapCache::insert(cacheKey, picture);
    return picture;
}

QString CataloguePicturePath(const std::string& relative) {
    // An empty name stays empty instead of becoming the data folder itself.
    return relative.empty() ? QString() : QString::fromStdString(DataFolder() + relative);
}

}  // namespace vidmill
