/*
 * Relabels a menu tree in place, replacing language keys by texts from a LangMgr and listing the
 * available languages in their submenu. It expects a model whose captions are still keys, since a
 * translated caption no longer identifies the language item.
 */
#include "MenuModel.h"

#include "AsciiCase.h"
#include "LangMgr.h"

namespace vidmill {

namespace {

void FillLanguageMenu(MenuItem& item, const LangMgr& languages, std::string_view currentLanguage) {
    // With no languages listed, the placeholder item stays.
    if (languages.GetLanguageCount() == 0) {
        return;
    }
    // The resource's placeholder item gives way to the real list.
    if (!item.submenu.empty()) {
        item.submenu.erase(item.submenu.begin());
    }
    for (int i = 0; i < languages.GetLanguageCount(); ++i) {
        MenuItem entry;
        // The id carries the index into the LangMgr list, so it holds good until the next
        // ScanLanguages.
        entry.id = kLanguageCommandBase + i;
        entry.text = languages.GetLanguageName(i);
        entry.checked = EqualsIgnoreCase(entry.text, currentLanguage);
        item.submenu.push_back(std::move(entry));
    }
}

}  // namespace

bool TranslateMenu(Menu& menu, const LangMgr& languages, std::string_view currentLanguage) {
    for (MenuItem& item : menu) {
        if (item.id == MenuItem::kSeparator) {
            continue;
        }
        // This test must come before the caption is replaced, and the filling before the descent
        // below, which then also visits the new entries.
        if (EqualsIgnoreCase(item.text, "menu_tool_language")) {
            FillLanguageMenu(item, languages, currentLanguage);
        }
        const std::string& text = languages.GetText(item.text);
        if (!text.empty()) {
            item.text = text;
        }
        if (!item.submenu.empty() && !TranslateMenu(item.submenu, languages, currentLanguage)) {
            return false;
        }
    }
    return true;
}

}  // namespace vidmill
