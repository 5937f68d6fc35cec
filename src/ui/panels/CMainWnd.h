#pragma once

#include "controls/CResizableDialog.h"

namespace vidmill {

// The main panel: the output profile chooser and the output folder.
class CMainWnd : public CResizableDialog {
    Q_OBJECT
public:
    explicit CMainWnd(QWidget* parent);

    // The folder converted files go to, as the user chose it here.
    QString OutputFolder() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vidmill
