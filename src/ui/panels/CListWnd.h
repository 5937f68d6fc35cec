#pragma once

#include "catalogue/ConvertSetting.h"
#include "controls/CResizableDialog.h"

#include <QStringList>

namespace vidmill {

// Counts of the list's tasks shown in the notification-area tooltip.
struct TaskCounts {
    int total = 0;
    int running = 0;
    int completed = 0;
};

// The task list panel: the rows of the conversion tasks. The frame routes the task
// commands, added files, conversion text and parameter changes here.
class CListWnd : public CResizableDialog {
    Q_OBJECT
public:
    explicit CListWnd(QWidget* parent);

    // Whether the list can carry the task command out now, and carrying it out (the
    // start commands with the output folder).
    bool IsCommandEnabled(int id) const;
    void OnCommand(int id, const QString& outputFolder);
    // Files named on the command line or handed over by a second start.
    void AddFiles(const QStringList& paths);
    // A line of conversion text for the task with the job id.
    void AppendTaskText(int jobId, const QString& text);
    // A parameter change relayed from the parameter panel (0x1522, 0x1523).
    void OnParamChange(int message, qintptr wParam, qintptr lParam);
    TaskCounts Counts() const;
    // The row whose log the log window shows first: the focused row when it is
    // selected, else the first selected row; -1 when no row is selected.
    int LogRow() const;
    // The log text of the task in that row; empty when the row has no task.
    QString LogText(int row) const;
    // Gives every selected task a copy of the profile chosen in the main panel.
    void ApplyProfile(const ConvertSetting& profile);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vidmill
