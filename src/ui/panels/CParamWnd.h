#pragma once

#include "controls/CResizableDialog.h"

namespace vidmill {

// The parameter panel: the conversion parameters of the selected tasks.
class CParamWnd : public CResizableDialog {
    Q_OBJECT
public:
    explicit CParamWnd(QWidget* parent);

    // The frame's offset for the panel's own controls (minus the menu bar's height while
    // the menu bar shows above the panel).
    void SetTopOffset(int offset) { topOffset_ = offset; }
    int TopOffset() const { return topOffset_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int topOffset_ = 0;
};

}  // namespace vidmill
