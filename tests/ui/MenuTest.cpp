/*
 * Checks the menus first as plain data and then as the actions of a running frame. A menu resource
 * is loaded as a tree of items, which TranslateMenu relabels in place and the helpers search by id
 * or position. The frame tests start a core from settings text, build the main frame on it and
 * read the actions through its command table. Executing a command changes the core's settings, and
 * updating the table brings the actions into line with them.
 */
#include "UiTestSupport.h"
#include "frame/CMainFrame.h"
#include "frame/CommandIds.h"
#include "frame/MenuResources.h"
#include "frame/PopupMenu.h"
#include "i18n/LangMgr.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace vidmill {

namespace {

// The ids of a menu's items in order (separators 0, submenus -1).
QList<int> Ids(const Menu& menu) {
    QList<int> ids;
    for (const MenuItem& item : menu) {
        ids << item.id;
    }
    return ids;
}

// Searches depth first and gives the first match, or null. The pointer leads into the given menu,
// so it is valid only while that menu lives unchanged. Separators and submenus share their ids, so
// only command ids name one item.
const MenuItem* FindItem(const Menu& menu, int id) {
    for (const MenuItem& item : menu) {
        if (item.id == id) {
            return &item;
        }
        if (const MenuItem* found = FindItem(item.submenu, id)) {
            return found;
        }
    }
    return nullptr;
}

// Uses at(), so a menu that is too short throws and is not read past its end.
const MenuItem& Sub(const Menu& menu, size_t index) { return menu.at(index); }

}  // namespace

class MenuTest : public QObject {
    Q_OBJECT
private slots:
    void resourcesHoldTheCommandsInOrder();
    void relabelWithAndWithoutTexts();
    void frameMenuBarAndContextMenus();
    void colourItemsFollowTheSkin();
    void commandsWithoutTheirPanelsStayDisabled();
};

// Pins the order of the items, since other tests reach submenus by position.
void MenuTest::resourcesHoldTheCommandsInOrder() {
    const Menu main = LoadMenuResource(menu::kMain);
    QCOMPARE(main.size(), size_t(5));
    const Menu& tool = Sub(main, 3).submenu;
    QCOMPARE(Ids(tool), (QList<int>{MenuItem::kPopup, MenuItem::kPopup, 0, cmd::kOptions, 0, cmd::kShowMenu}));
    const Menu& colours = Sub(Sub(tool, 1).submenu, 4).submenu;
    // The ids are not a plain run: 32890 is left out between 32889 and 32891, and the next check
    // makes sure it is nowhere else in the main menu.
    QCOMPARE(Ids(colours), (QList<int>{32884, 0, 32885, 32886, 32887, 32888, 32889, 32891, 32892, 32893}));
    QVERIFY(FindItem(main, 32890) == nullptr);

    // The button bar's menu: the five submenus (Tool ending with the options), then the toggle.
    const Menu bar = LoadMenuResource(menu::kButtonBar).front().submenu;
    QCOMPARE(Ids(bar), (QList<int>{-1, -1, -1, -1, -1, 0, cmd::kShowMenu}));
    QCOMPARE(Sub(bar, 3).submenu.back().id, cmd::kOptions);
    QCOMPARE(Ids(LoadMenuResource(menu::kTray).front().submenu),
             (QList<int>{cmd::kTrayOpen, cmd::kTrayBackground, 0, cmd::kExit}));
    QCOMPARE(Ids(LoadMenuResource(menu::kTaskList).front().submenu),
             (QList<int>{32772, 32773, 0, 32774, 32795, 32796, 32797, 0, 32909, 32910, 32911, 0, 32914, 32867, 0,
                         32807}));
    // An unknown resource id gives an empty menu and not an error.
    QVERIFY(LoadMenuResource(999).empty());
}

void MenuTest::relabelWithAndWithoutTexts() {
    // No languages at all: keys stay as captions and the language submenu keeps its
    // placeholder.
    LangMgr none;
    Menu bare = LoadMenuResource(menu::kMain);
    QVERIFY(TranslateMenu(bare, none, "English"));
    QCOMPARE(Sub(bare, 0).text, std::string("menu_main_file"));
    QCOMPARE(FindItem(bare, cmd::kAddFile)->text, std::string("menu_file_addfile"));
    QCOMPARE(Ids(Sub(Sub(bare, 3).submenu, 0).submenu), QList<int>{cmd::kLanguageFirst});

    LangMgr languages;
    QVERIFY(languages.ScanLanguages(test::BuiltProgramFolder() + "lang"));
    QVERIFY(languages.SelectLanguage("English"));
    Menu menu = LoadMenuResource(menu::kMain);
    // The current language is given in lower case on purpose: it still has to match "English" and
    // set its check mark.
    QVERIFY(TranslateMenu(menu, languages, "english"));
    QCOMPARE(Sub(menu, 0).text, std::string("&File"));
    QCOMPARE(FindItem(menu, cmd::kAddFile)->text, std::string("Add &Files..."));
    const Menu& languageMenu = Sub(Sub(menu, 3).submenu, 0).submenu;
    QCOMPARE(int(languageMenu.size()), languages.GetLanguageCount());
    QCOMPARE(languages.GetLanguageCount(), 7);
    // Languages get consecutive ids from kLanguageFirst on, and only the entry of the current
    // language is checked.
    for (size_t i = 0; i < languageMenu.size(); ++i) {
        QCOMPARE(languageMenu[i].id, cmd::kLanguageFirst + int(i));
        QCOMPARE(languageMenu[i].checked, languageMenu[i].text == "English");
    }
}

void MenuTest::frameMenuBarAndContextMenus() {
    test::UiProgramFolder folder;
    CMainFrame frame(folder.StartCore("<language>English</language>"));
    const QList<QAction*> top = frame.MenuBar()->actions();
    QCOMPARE(top.size(), 5);
    QCOMPARE(top[0]->text(), QStringLiteral("&File"));
    QCOMPARE(top[4]->text(), QStringLiteral("&Help"));
    QCOMPARE(frame.Commands().Action(cmd::kAddFile)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QCOMPARE(frame.Commands().Action(cmd::kContextHelp)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F1));

    const auto tray = BuildPopupMenu(frame, menu::kTray, &frame);
    QVERIFY(tray != nullptr);
    QStringList texts;
    for (QAction* action : tray->actions()) {
        texts << action->text();
    }
    // The empty text is the separator, which counts as an action of its own; that is why the
    // background item is at index 1.
    QCOMPARE(texts, (QStringList{"&Open Vidmill", "Background mode", "", "E&xit"}));
    QVERIFY(tray->actions()[1]->isCheckable());
    QVERIFY(!tray->actions()[1]->isChecked());
    frame.Commands().Execute(cmd::kTrayBackground);
    // Update carries the changed setting to the action, and the tray menu shows it because it uses
    // that state too.
    frame.Commands().Update();
    QVERIFY(tray->actions()[1]->isChecked());
    QVERIFY(folder.core().settings().background);
}

void MenuTest::colourItemsFollowTheSkin() {
    test::UiProgramFolder folder;
    CMainFrame frame(folder.StartCore("<skinstyle>aroma</skinstyle><skincolor>3</skincolor>"));
    CommandTable& commands = frame.Commands();
    commands.Update();
    for (int color = 0; color < 9; ++color) {
        QAction* action = commands.Action(cmd::kColorCommands[color]);
        QVERIFY(action->isEnabled());
        // The setting is an index into kColorCommands, so the value 3 checks the fourth item
        // alone.
        QCOMPARE(action->isChecked(), color == 3);
    }
    QVERIFY(commands.Action(cmd::kSkinAroma)->isChecked());

    // The plain look takes no tint: its colour resets to 0 and the items are disabled.
    QVERIFY(commands.Execute(cmd::kSkinNormal));
    QCOMPARE(folder.core().settings().skincolor, 0);
    QCOMPARE(folder.core().settings().skinstyle, std::string("normal"));
    for (const int id : cmd::kColorCommands) {
        QVERIFY(!commands.Action(id)->isEnabled());
        // Execute refuses a disabled command and returns false, so the colour cannot be changed
        // this way either.
        QVERIFY(!commands.Execute(id));
    }
    QVERIFY(commands.Action(cmd::kSkinNormal)->isChecked());
    QVERIFY(!commands.Action(cmd::kSkinAroma)->isChecked());

    // Leaving the plain look makes the tints usable again, up to the last index, 8.
    QVERIFY(commands.Execute(cmd::kSkinSimple));
    QVERIFY(commands.Execute(cmd::kColorCommands[8]));
    QCOMPARE(folder.core().settings().skincolor, 8);
    QCOMPARE(folder.core().settings().skinstyle, std::string("simple"));
}

void MenuTest::commandsWithoutTheirPanelsStayDisabled() {
    test::UiProgramFolder folder;
    CMainFrame frame(folder.StartCore());
    CommandTable& commands = frame.Commands();
    commands.Update();
    // Dialogs that do not exist yet, and task commands of the empty task list.
    for (const int id : {cmd::kUpdate, cmd::kStart, cmd::kDelete, cmd::kEmpty, cmd::kProperty}) {
        QVERIFY2(!commands.Action(id)->isEnabled(), qPrintable(QString::number(id)));
        QVERIFY(!commands.Execute(id));
    }
    // Adding files needs no rows.
    for (const int id : {cmd::kShowMenu, cmd::kHelp, cmd::kSupport, cmd::kExit, cmd::kTrayOpen, cmd::kSkinAroma,
                         cmd::kAbout, cmd::kAddFile, cmd::kAddDir, cmd::kOptions}) {
        QVERIFY2(commands.Action(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    // Languages past the eleventh have no handler.
    QVERIFY(commands.Action(cmd::kLanguageFirst + 10)->isEnabled());
    // Handlers cover the offsets 0 to 10, so offset 11 is the first one without.
    QVERIFY(!commands.Action(cmd::kLanguageFirst + 11)->isEnabled());
}

}  // namespace vidmill

QTEST_MAIN(vidmill::MenuTest)
#include "MenuTest.moc"
