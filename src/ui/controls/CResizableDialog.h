#pragma once

#include "ResizeAnchors.h"

#include <QWidget>

namespace vidmill {

// Base of the frame's panels and of the resizable dialogs: controls registered with two
// anchors follow size changes; a panel relabels itself after a language switch.
class CResizableDialog : public QWidget {
    Q_OBJECT
public:
    // A child panel of the given size, or a window of its own when parent is null.
    CResizableDialog(const QSize& initialSize, QWidget* parent);

    void AddAnchor(QWidget* control, Anchor topLeft, Anchor bottomRight = anchor::kTopLeft) {
        anchors_.AddAnchor(control, topLeft, bottomRight);
    }
    // Sets every label, tooltip and caption the panel owns from its language key.
    virtual void ApplyLanguage() {}

private:
    ResizeAnchors anchors_;
};

}  // namespace vidmill
