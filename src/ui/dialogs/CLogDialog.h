#pragma once

#include "controls/CResizableDialog.h"

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace vidmill {

class LangMgr;

// The conversion log of one task, in a window of its own beside the frame (at most one
// at a time, owned by the frame). It shows the log of the row the task list reports;
// closing it tells the owner, which then destroys it.
class CLogDialog : public CResizableDialog {
    Q_OBJECT
public:
    // The log text of the task in a task list row (empty: no task).
    using LogTextSource = std::function<QString(int row)>;

    CLogDialog(const LangMgr& languages, LogTextSource source, QWidget* owner);

    void ApplyLanguage() override;
    QPlainTextEdit* TextBox() const { return text_; }

public slots:
    // Shows the log of the task in that row (-1: none), replacing what was shown.
    void ShowTaskLog(int row);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const LangMgr& languages_;
    LogTextSource source_;
    QPlainTextEdit* text_;
    QPushButton* close_;
    int shownRow_ = -2;
};

}  // namespace vidmill
