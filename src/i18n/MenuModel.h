#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vidmill {

class LangMgr;

// A toolkit-free menu: the window layer builds its menus from this model after
// TranslateMenu has relabelled it.
struct MenuItem {
    static constexpr int kSeparator = 0;
    static constexpr int kPopup = -1;

    int id = kSeparator;  // command id; kPopup for an item that opens a submenu
    std::string text;     // a language key until translated
    bool enabled = true;
    bool checked = false;
    std::vector<MenuItem> submenu;
};
using Menu = std::vector<MenuItem>;

// Command ids of the language submenu: the base plus the language's list index.
constexpr int kLanguageCommandBase = 32820;

// Replaces every key caption by its text (a key without text stays as it is), and
// fills the "menu_tool_language" submenu with one checked-or-not item per language.
bool TranslateMenu(Menu& menu, const LangMgr& languages, std::string_view currentLanguage);

}  // namespace vidmill
