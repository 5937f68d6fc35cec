#pragma once

#include <QDialog>
#include <functional>

class QPushButton;

namespace vidmill {

class CPropGeneralPage;
class LangMgr;
struct VideoTask;

// The task list as the properties dialog walks it: the task of a row (null when the
// row has none) and selecting a row, so the list follows the dialog.
struct PropertyRows {
    std::function<const VideoTask*(int row)> taskAt;
    std::function<void(int row)> select;
};

// The media properties of one task's source, with previous and next to step through
// the task list. Nothing is written back.
class CPropertyDlg : public QDialog {
    Q_OBJECT
public:
    CPropertyDlg(const LangMgr& languages, PropertyRows rows, int index, int count, QWidget* parent);

    void ShowPrevious();
    void ShowNext();
    int Index() const { return index_; }
    CPropGeneralPage* Page() const { return page_; }
    QPushButton* PreviousButton() const { return previous_; }
    QPushButton* NextButton() const { return next_; }

private:
    void Step(int delta);
    void FillPage();
    void UpdateButtons();

    PropertyRows rows_;
    int index_;
    int count_;
    CPropGeneralPage* page_;
    QPushButton* previous_;
    QPushButton* next_;
};

}  // namespace vidmill
