#include "QtMenus.h"

#include "CommandIds.h"
#include "CommandTable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vidmill {

namespace {

void AddItem(QMenu* target, const MenuItem& item, CommandTable& commands) {
    const QString text = QString::fromStdString(item.text);
    if (item.id == MenuItem::kSeparator) {
        target->addSeparator();
    } else if (item.id == MenuItem::kPopup) {
        QMenu* sub = target->addMenu(text);
        FillMenu(sub, item.submenu, commands);
    } else {
        QAction* action = commands.Action(item.id);
        action->setText(text);
        // Language items carry their check mark from the model.
        if (item.id >= cmd::kLanguageFirst && item.id < cmd::kLanguageIdsEnd) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        target->addAction(action);
    }
}

}  // namespace

void FillMenu(QMenu* target, const Menu& items, CommandTable& commands) {
    for (const MenuItem& item : items) {
        AddItem(target, item, commands);
    }
    QObject::connect(target, &QMenu::aboutToShow, &commands, &CommandTable::Update);
}

void FillMenuBar(QMenuBar* bar, const Menu& menu, CommandTable& commands) {
    // The old submenus go with the old items (the actions belong to the table); later,
    // because a command of one of them may be what rebuilds the bar.
    for (QMenu* old : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        old->deleteLater();
    }
    bar->clear();
    for (const MenuItem& item : menu) {
        if (item.id == MenuItem::kPopup) {
            QMenu* sub = bar->addMenu(QString::fromStdString(item.text));
            FillMenu(sub, item.submenu, commands);
        } else if (item.id != MenuItem::kSeparator) {
            QAction* action = commands.Action(item.id);
            action->setText(QString::fromStdString(item.text));
            bar->addAction(action);
        }
    }
}

}  // namespace vidmill
