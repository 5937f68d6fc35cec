#pragma once

#include <QDialog>
#include <QTimer>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vidmill {

class IUpdateStatus;
class LangMgr;

// The update window the user opens from the Help menu: the state of the update
// procedure in words (with the reason of a failure), the download's progress, a button
// that starts a check once none runs and, while a check or the package download runs,
// one that aborts it. Closing the window leaves a running check
// or download alone.
class UpdateDlg : public QDialog {
    Q_OBJECT
public:
    // How often the window looks at the state again.
    static constexpr int kRefreshMs = 1000;

    UpdateDlg(const LangMgr& languages, IUpdateStatus& status, QWidget* parent = nullptr);

    // Shows the current state: the controls change when it differs from the one shown
    // last; while downloading, the progress is refreshed every time.
    void ShowState();

private:
    QString Text(const char* key) const;
    void ApplyState(int state);
    void ShowProgress();
    void OnCheck();
    void OnAbort();

    const LangMgr& languages_;
    IUpdateStatus& status_;
    QLabel* statusText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* abort_ = nullptr;
    QPushButton* check_ = nullptr;
    QTimer refresh_;
    std::optional<int> shownState_;  // none before the first showing
};

}  // namespace vidmill
