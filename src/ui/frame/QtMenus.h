#pragma once

#include "i18n/MenuModel.h"

class QMenu;
class QMenuBar;

namespace vidmill {

class CommandTable;

// Fills Qt menus from a relabelled menu model; command items take the table's shared
// actions (captions from the model), and every submenu refreshes the table's states
// when it opens.
void FillMenu(QMenu* target, const Menu& items, CommandTable& commands);
void FillMenuBar(QMenuBar* bar, const Menu& menu, CommandTable& commands);

}  // namespace vidmill
