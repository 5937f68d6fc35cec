/*
 * Lays out a row of image buttons from one constant table and ties them to the command table. The
 * constructor makes the buttons and their tooltips; BindCommands then connects clicks to commands
 * and mirrors the enabled state of the commands' actions. Entry i of kButtons describes
 * buttons_[i] in every loop here, so the two must keep the same order and length.
 */
#include "CButtonBarWnd.h"

#include "CommandIds.h"
#include "CommandTable.h"
#include "MenuResources.h"
#include "PopupMenu.h"
#include "controls/CButtonST.h"
#include "i18n/LangMgr.h"
#include "panels/PanelTemplates.h"
#include "pictures/Pictures.h"
#include "skin/SkinManager.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QPainter>

namespace vidmill {

namespace {

struct ButtonSpec {
    int id;
    const char* picture;
    const char* tip;
    int x;  // left edge; the gaps part the groups
};

constexpr int kButtonSize = 32;
// Buttons are 36 pixels apart within a group and 46 across a gap. The second button ends at 46 +
// 32 = 78, its separator stands at 84 and the next group starts at 92, so moving a button means
// moving the separators too.
constexpr ButtonSpec kButtons[CButtonBarWnd::kButtonCount] = {
    {cmd::kAddFile, "add_file", "tip_add_file", 10},  {cmd::kAddDir, "add_dir", "tip_add_dir", 46},
    {cmd::kDelete, "delete", "tip_delete", 92},       {cmd::kStart, "start", "tip_start", 138},
    {cmd::kPause, "pause", "tip_pause", 174},          {cmd::kStop, "stop", "tip_stop", 210},
    {cmd::kOptions, "options", "tip_option", 256}};
// Group separators, between the buttons left and right of them.
constexpr int kSeparators[] = {84, 130, 248};

}  // namespace

CButtonBarWnd::CButtonBarWnd(const LangMgr& languages, QWidget* parent)
    : CResizableDialog(panel::kButtonBarSize, parent), languages_(languages) {
    setObjectName(QStringLiteral("ButtonBar"));
    setAutoFillBackground(false);
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new CButtonST(this);
        button->setObjectName(QString::number(kButtons[i].id));
        button->SetBitmaps(LoadButtonStrip(QString::fromLatin1(kButtons[i].picture)));
        button->setGeometry(kButtons[i].x, (height() - kButtonSize) / 2, kButtonSize, kButtonSize);
        // Middle-left anchors keep the buttons centred as the bar grows or shrinks.
        AddAnchor(button, anchor::kMiddleLeft, anchor::kMiddleLeft);
        buttons_[static_cast<size_t>(i)] = button;
    }
    ApplyLanguage();
}

// Meant to be called once: a second call would connect the clicks again and run a command twice
// per click.
void CButtonBarWnd::BindCommands(CommandTable& commands) {
    for (int i = 0; i < kButtonCount; ++i) {
        const int id = kButtons[i].id;
        CButtonST* button = buttons_[static_cast<size_t>(i)];
        connect(button, &CButtonST::clicked, &commands, [&commands, id] { commands.Execute(id); });
        QAction* action = commands.Action(id);
        // The changed signal reports later changes, so the present state has to be copied by hand
        // first.
        button->setEnabled(action->isEnabled());
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    }
}

void CButtonBarWnd::ApplyLanguage() {
    for (int i = 0; i < kButtonCount; ++i) {
        buttons_[static_cast<size_t>(i)]->SetTooltipText(QString::fromStdString(languages_.GetText(kButtons[i].tip)));
    }
}

CButtonST* CButtonBarWnd::Button(int commandId) const {
    for (int i = 0; i < kButtonCount; ++i) {
        if (kButtons[i].id == commandId) {
            return buttons_[static_cast<size_t>(i)];
        }
    }
    // The bar has no button for this command; callers must expect null.
    return nullptr;
}

void CButtonBarWnd::paintEvent(QPaintEvent*) {
    const SkinColors& colors = SkinManager::Colors();
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, colors.barTop);
    gradient.setColorAt(1, colors.barBottom);
    painter.fillRect(rect(), gradient);
    painter.setPen(colors.border);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    const int top = height() / 2 - 12;
    for (const int x : kSeparators) {
        painter.setPen(colors.border);
        painter.drawLine(x, top, x, top + 24);
        painter.setPen(colors.barTop);
        // A second line beside the first, in the bar's top colour, gives the separator an etched
        // look.
        painter.drawLine(x + 1, top, x + 1, top + 24);
    }
}

void CButtonBarWnd::contextMenuEvent(QContextMenuEvent* event) {
    // Only the bar itself offers the menu; the buttons keep their own clicks.
    if (qobject_cast<CButtonST*>(childAt(event->pos())) == nullptr) {
        ShowPopupMenu(this, menu::kButtonBar, event->globalPos());
    }
}

}  // namespace vidmill
