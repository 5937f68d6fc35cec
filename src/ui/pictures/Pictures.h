#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace vidmill {

// The device pixel ratio pictures are drawn for: the screen's, at least 1.
qreal PictureRatio();

// Draws an SVG file at a size in device-independent pixels, sharp at the given ratio.
// Null when the file cannot be read.
QPixmap RenderSvg(const QString& path, const QSize& size, qreal ratio = PictureRatio());

// A picture file as drawn for the screen: on a screen scaled by more than 1 its twin
// drawn at twice the size (the name with "@2x" before the extension) when there is
// one, with a device pixel ratio of 2. Null when neither can be read.
QImage LoadScreenPicture(const QString& path, qreal ratio = PictureRatio());

// A button's four-state strip (normal, hot, pressed, disabled) from "icons/buttons/"
// in the data folder, each frame of the given size.
QPixmap LoadButtonStrip(const QString& name, const QSize& frame = QSize(32, 32));

// The program's icon, drawn at the usual icon sizes.
QIcon ProgramIcon();

}  // namespace vidmill
