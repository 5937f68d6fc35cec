/*
 * Turns a menu resource into a translated Qt menu and runs it over the window that carries out its
 * commands.
 */
#include "PopupMenu.h"

#include "CommandTable.h"
#include "MenuResources.h"
#include "QtMenus.h"

#include <QMenu>
#include <QWidget>

namespace vidmill {

std::unique_ptr<QMenu> BuildPopupMenu(ICommandTarget& target, int resourceId, QWidget* parent) {
    const Menu resource = LoadMenuResource(resourceId);
    if (resource.empty() || resource.front().submenu.empty()) {
        return nullptr;
    }
    Menu popup = resource.front().submenu;
    TranslateMenu(popup, target.Languages(), target.CurrentLanguage());
    auto menu = std::make_unique<QMenu>(parent);
    FillMenu(menu.get(), popup, target.Commands());
    target.Commands().Update();
    return menu;
}

void ShowPopupMenu(QWidget* widget, int resourceId, const QPoint& globalPos) {
    QWidget* top = widget->window();
    auto* target = dynamic_cast<ICommandTarget*>(top);
    // A top-level window that is no command target gets no menu.
    if (target == nullptr) {
        return;
    }
    if (const std::unique_ptr<QMenu> menu = BuildPopupMenu(*target, resourceId, top)) {
        // exec() returns only once the menu has closed, so the pointer keeps the menu alive for as
        // long as it is shown.
        menu->exec(globalPos);
    }
}

}  // namespace vidmill
