#pragma once

#include "controls/CResizableDialog.h"

#include <array>

namespace vidmill {

class CButtonST;
class CommandTable;
class LangMgr;

// The bar of seven image buttons under the menu bar. Its buttons carry command ids;
// clicks reach the frame's command table, which also decides their enabled states.
class CButtonBarWnd : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 7;

    CButtonBarWnd(const LangMgr& languages, QWidget* parent);

    // Clicks run the table's commands; the table's updates enable and disable buttons.
    void BindCommands(CommandTable& commands);
    // Tooltips from their language keys (an empty text leaves a tooltip as it was).
    void ApplyLanguage() override;
    CButtonST* Button(int commandId) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    const LangMgr& languages_;
    std::array<CButtonST*, kButtonCount> buttons_{};
};

}  // namespace vidmill
