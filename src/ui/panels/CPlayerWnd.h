#pragma once

#include "controls/CResizableDialog.h"

namespace vidmill {

// The player panel: the preview of the selected source file.
class CPlayerWnd : public CResizableDialog {
    Q_OBJECT
public:
    explicit CPlayerWnd(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vidmill
