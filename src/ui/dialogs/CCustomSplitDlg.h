#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace vidmill {

class LangMgr;

// Asks for a custom piece size (in MB) or piece length (in minutes) for splitting.
// OK is accepted only for a number greater than 0; the caller reads the text.
class CCustomSplitDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode { kBySize = 0, kByTime = 1 };

    // Any other mode opens the dialog without texts.
    CCustomSplitDlg(const LangMgr& languages, int mode, QWidget* parent);

    // The value as typed.
    QString Value() const;
    void SetValue(const QString& text);
    QLineEdit* Edit() const { return edit_; }

    void accept() override;

private:
    const LangMgr& languages_;
    QLineEdit* edit_;
};

}  // namespace vidmill
