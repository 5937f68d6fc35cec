#pragma once

#include <QPoint>
#include <memory>
#include <string>

class QMenu;
class QWidget;

namespace vidmill {

class CommandTable;
class LangMgr;

// A top-level window that carries out the commands of the context menus shown over it.
class ICommandTarget {
public:
    virtual ~ICommandTarget() = default;
    virtual CommandTable& Commands() = 0;
    virtual const LangMgr& Languages() const = 0;
    virtual std::string CurrentLanguage() const = 0;
};

// The first submenu of the menu resource, relabelled, with the target's actions.
std::unique_ptr<QMenu> BuildPopupMenu(ICommandTarget& target, int resourceId, QWidget* parent);

// Shows that menu at the screen point for the nearest top-level window of the widget;
// its commands reach that window.
void ShowPopupMenu(QWidget* widget, int resourceId, const QPoint& globalPos);

}  // namespace vidmill
