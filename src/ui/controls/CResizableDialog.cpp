/*
 * Gives a panel its starting size and a background filled from its palette.
 */
#include "CResizableDialog.h"

namespace vidmill {

CResizableDialog::CResizableDialog(const QSize& initialSize, QWidget* parent) : QWidget(parent), anchors_(this) {
    resize(initialSize);
    setAutoFillBackground(true);
}

}  // namespace vidmill
