#pragma once

#include <QSize>

namespace vidmill {

// Pixels of a size given in dialog units (the 8-point dialog font at 96 dpi: about 1.5
// pixels across and 1.625 pixels down per unit).
constexpr QSize DialogUnits(int across, int down) { return QSize((across * 3 + 1) / 2, (down * 13 + 4) / 8); }

}  // namespace vidmill
