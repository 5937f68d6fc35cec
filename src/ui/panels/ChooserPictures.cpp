#include "ChooserPictures.h"

#include "app/ProgramFolder.h"

#include <QBitmap>
#include <QImage>
#include <QPixmapCache>

namespace vidmill {

QPixmap LoadCataloguePicture(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    const QString cacheKey = QStringLiteral("vidmill-catalogue:") + path;
    QPixmap picture;
    if (QPixmapCache::find(cacheKey, &picture)) {
        return picture;
    }
    const QImage image(path);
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
    return relative.empty() ? QString() : QString::fromStdString(DataFolder() + relative);
}

}  // namespace vidmill
