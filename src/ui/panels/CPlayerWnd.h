#pragma once

#include "controls/CResizableDialog.h"

namespace vidmill {

// The player panel: the preview of the selected source file.
class CPlayerWnd : public CResizableDialog {
    Q_OBJECT
public:
    explicit CPlayerWnd(QWidget* parent);

    // The task whose source the panel previews (the task list's current row); -1: none.
    void SetCurrentTask(int id) { currentTask_ = id; }
    int CurrentTask() const { return currentTask_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int currentTask_ = -1;
};

}  // namespace vidmill
