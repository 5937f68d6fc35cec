#pragma once

#include <QPixmap>
#include <QString>

namespace vidmill {

// A picture of the catalogue (a group's or a profile's icon file, or the chooser's
// default picture): white is transparent in pictures without an alpha channel, as in
// the 24-bit bitmaps. Kept in the process's picture cache, so that hovering over the
// groups does not read the files again. Null when the file cannot be read.
QPixmap LoadCataloguePicture(const QString& path);

// The path of a picture that the catalogue names relative to the data folder.
QString CataloguePicturePath(const std::string& relative);

}  // namespace vidmill
