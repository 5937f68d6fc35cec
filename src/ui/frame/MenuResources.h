#pragma once

#include "i18n/MenuModel.h"

namespace vidmill {

// Menu resources: their item texts are language keys until TranslateMenu relabels them.
namespace menu {
constexpr int kMain = 126;         // the menu bar
constexpr int kButtonBar = 135;    // right click on the button bar
constexpr int kTaskList = 137;     // right click on the task list
constexpr int kTray = 139;         // right click on the notification-area icon
}  // namespace menu

// A fresh copy of the menu resource with that id; empty for an unknown id. The three
// context menus are one popup whose submenu is the menu shown.
Menu LoadMenuResource(int id);

}  // namespace vidmill
