/*
 * Builds the program's menus as plain value trees whose texts are language keys. Small functions
 * each build one submenu, and the menu bar and the button bar's context menu are put together from
 * the same ones, so an item added to File, Edit, Action or Help appears in both. LoadMenuResource
 * picks a tree by id and builds it anew on each call, which lets the caller relabel or extend its
 * tree without changing anyone else's.
 */
#include "MenuResources.h"

#include "CommandIds.h"

#include <string>

namespace vidmill {

namespace {

MenuItem Item(int id, const char* key) { return MenuItem{id, key, true, false, {}}; }
// A default-made MenuItem serves as the separator, so a change to that type's defaults would
// change the menus here.
MenuItem Separator() { return MenuItem{}; }
MenuItem Popup(const char* key, Menu items) { return MenuItem{MenuItem::kPopup, key, true, false, std::move(items)}; }

Menu FileMenu() {
    return {Item(cmd::kAddFile, "menu_file_addfile"), Item(cmd::kAddDir, "menu_file_adddir"), Separator(),
            Item(cmd::kProperty, "menu_file_property"), Separator(), Item(cmd::kExit, "menu_file_exit")};
}

Menu EditMenu() {
    return {Item(cmd::kDelete, "menu_edit_del"), Item(cmd::kEmpty, "menu_edit_empty"), Separator(),
            Item(cmd::kCheckAll, "menu_edit_checkall"), Item(cmd::kUncheckAll, "menu_edit_uncheckall")};
}

Menu ActionMenu() {
    return {Item(cmd::kStart, "menu_action_start"), Item(cmd::kPause, "menu_action_pause"),
            Item(cmd::kStop, "menu_action_stop")};
}

Menu ColorMenu() {
    Menu colors{Item(cmd::kColorCommands[0], "menu_ui_color0"), Separator()};
    for (int i = 1; i <= 8; ++i) {
        // Number and key run together: for i = 3 the key is "menu_ui_color3" and the command is
        // kColorCommands[3], which sets colour 3. Colour 0 stands apart above the separator.
        colors.push_back(MenuItem{cmd::kColorCommands[i], "menu_ui_color" + std::to_string(i), true, false, {}});
    }
    return colors;
}

// The Tool menu up to the options item; the menu bar's copy adds the menu bar toggle.
Menu ToolMenu() {
    return {Popup("menu_tool_language", {Item(cmd::kLanguageFirst, "")}),
            Popup("menu_tool_skin",
                  {Item(cmd::kSkinNormal, "menu_ui_normal"), Item(cmd::kSkinAroma, "menu_ui_aroma"),
                   Item(cmd::kSkinSimple, "menu_ui_simple"), Separator(), Popup("menu_tool_color", ColorMenu())}),
            Separator(), Item(cmd::kOptions, "menu_tool_option")};
}

Menu HelpMenu() {
    return {Item(cmd::kHelpTopic, "menu_help_topic"), Separator(), Item(cmd::kSupport, "menu_help_support"),
            Separator(), Item(cmd::kUpdate, "menu_help_update"), Separator(), Item(cmd::kAbout, "menu_help_about")};
}

Menu MainMenu() {
    // A local tree, so the items added below do not reach the Tool menu that ButtonBarMenu builds.
    Menu tool = ToolMenu();
    tool.push_back(Separator());
    tool.push_back(Item(cmd::kShowMenu, "menu_tool_showmenu"));
    return {Popup("menu_main_file", FileMenu()), Popup("menu_main_edit", EditMenu()),
            Popup("menu_main_action", ActionMenu()), Popup("menu_main_tool", std::move(tool)),
            Popup("menu_main_help", HelpMenu())};
}

// The outer popup is only a wrapper: BuildPopupMenu takes its submenu and leaves its text unused.
// The menu bar toggle stands at the end of the popup itself here, not inside Tool.
Menu ButtonBarMenu() {
    return {Popup("title_right",
                  {Popup("menu_main_file", FileMenu()), Popup("menu_main_edit", EditMenu()),
                   Popup("menu_main_action", ActionMenu()), Popup("menu_main_tool", ToolMenu()),
                   Popup("menu_main_help", HelpMenu()), Separator(), Item(cmd::kShowMenu, "menu_tool_showmenu")})};
}

// Start, pause and stop use the item ids here, not those of the Action menu, so the task list can
// tell the two apart.
Menu TaskListMenu() {
    return {Popup("ListMenu",
                  {Item(cmd::kAddFile, "menu_file_addfile"), Item(cmd::kAddDir, "menu_file_adddir"), Separator(),
                   Item(cmd::kDelete, "menu_edit_del"), Item(cmd::kEmpty, "menu_edit_empty"),
                   Item(cmd::kCheckAll, "menu_edit_checkall"), Item(cmd::kUncheckAll, "menu_edit_uncheckall"),
                   Separator(), Item(cmd::kItemStart, "menu_item_start"), Item(cmd::kItemPause, "menu_item_pause"),
                   Item(cmd::kItemStop, "menu_item_stop"), Separator(), Item(cmd::kDestFile, "menu_file_destfile"),
                   Item(cmd::kPlayOutput, "menu_file_playoutput"), Separator(),
                   Item(cmd::kProperty, "menu_file_property")})};
}

Menu TrayMenu() {
    // Exit has the File menu's id and also its key. Filling a menu sets the caption on the one
    // action shared by that id, so another key here would relabel the File menu's item too.
    return {Popup("TRAY", {Item(cmd::kTrayOpen, "menu_tray_open"), Item(cmd::kTrayBackground, "menu_tray_background"),
                           Separator(), Item(cmd::kExit, "menu_file_exit")})};
}

}  // namespace

Menu LoadMenuResource(int id) {
    switch (id) {
    case menu::kMain:
        return MainMenu();
    case menu::kButtonBar:
        return ButtonBarMenu();
    case menu::kTaskList:
        return TaskListMenu();
    case menu::kTray:
        return TrayMenu();
    default:
        // BuildPopupMenu turns the empty menu into a null pointer, and nothing is shown.
        return {};
    }
}

}  // namespace vidmill
