#pragma once

#include "catalogue/ConvertSetting.h"

#include <QRect>
#include <QWidget>

namespace vidmill {

class CStyleMenu;
class LangMgr;

// The profile chooser's popup: the catalogue's groups on the left and the profiles of
// the group under the mouse on the right. It opens above the chooser button and closes
// when a profile is clicked, on Esc, on a click elsewhere and when the focus leaves it;
// only a clicked profile counts as chosen.
class ParametersWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 550;
    static constexpr int kHeight = 150;
    static constexpr int kMaximumHeight = 400;
    static constexpr int kLeftWidth = 200;
    static constexpr int kMaximumLeftWidth = 300;
    static constexpr int kGroupItemHeight = 25;
    static constexpr int kProfileItemHeight = 48;

    ParametersWnd(const Catalogue& catalogue, const LangMgr& languages, QWidget* parent);

    // Highlights the group, shows its profiles and highlights the profile (-1: none).
    void Preselect(int group, int profile);
    // Places the popup over the anchor (the chooser button, in screen coordinates) and
    // shows it; Exec also waits until it has closed. It is as wide as the button, at
    // least 550 pixels, and tall enough for every group (at least 150 pixels).
    void Open(const QRect& anchor);
    void Exec(const QRect& anchor);
    void Close();
    bool IsOpen() const { return open_; }

    // The group and profile the user chose; -1 when none.
    int ChosenGroup() const { return chosenGroup_; }
    int ChosenProfile() const { return chosenProfile_; }
    CStyleMenu* LeftList() const { return left_; }
    CStyleMenu* RightList() const { return right_; }
    // The list that receives keys and the wheel: the one the mouse last moved over.
    CStyleMenu* KeyList() const { return keyList_; }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillProfiles(int group, int select);
    void OnGroupHot(int group);

    const Catalogue& catalogue_;
    const LangMgr& languages_;
    CStyleMenu* left_;
    CStyleMenu* right_;
    CStyleMenu* keyList_;
    int leftWidth_ = kLeftWidth;
    QRect anchor_;
    bool open_ = false;
    int chosenGroup_ = -1;
    int chosenProfile_ = -1;
};

// The text a profile shows in the chooser: its display name, "(*." , its extension, ")".
QString ProfileTitle(const LangMgr& languages, const ConvertSetting& profile);

}  // namespace vidmill
