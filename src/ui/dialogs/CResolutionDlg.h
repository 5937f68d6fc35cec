#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace vidmill {

class LangMgr;

// Asks for a custom frame size. A list of the standard size names fills both fields
// when a name is chosen, and shows the first name of the typed size (none when no name
// has it). OK is accepted only for width and height in 1 ... 65535.
class CResolutionDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinimum = 1;
    static constexpr int kMaximum = 65535;

    CResolutionDlg(const LangMgr& languages, QWidget* parent);

    void SetFrameSize(int width, int height);
    int FrameWidth() const;
    int FrameHeight() const;
    QLineEdit* WidthEdit() const { return width_; }
    QLineEdit* HeightEdit() const { return height_; }
    QComboBox* ReferenceList() const { return reference_; }
    // The name selected in the reference list; empty when none.
    QString SelectedName() const;

    void accept() override;

private:
    void OnNameChosen(int index);
    void OnSizeEdited();

    const LangMgr& languages_;
    QLineEdit* width_;
    QLineEdit* height_;
    QComboBox* reference_;
    bool filling_ = false;
};

}  // namespace vidmill
