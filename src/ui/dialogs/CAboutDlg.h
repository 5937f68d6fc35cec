#pragma once

#include <QDialog>
#include <QTimer>

namespace vidmill {

class LangMgr;

// The about box: a side picture, the program's icon, name, version and copyright and a
// link to its website. Closing it (OK, Esc or the close box) fades it out first; the
// dialog ends once, when it has become invisible.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFadeStepMs = 20;
    static constexpr int kFadeStepPercent = 10;

    CAboutDlg(const LangMgr& languages, QWidget* parent);

    bool Fading() const { return fade_.isActive(); }
    // The opacity in percent while fading (100 before).
    int Opacity() const { return opacity_; }

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void StartFade();
    void FadeStep();

    QTimer fade_;
    int opacity_ = 100;
    bool closing_ = false;
};

}  // namespace vidmill
