/*
 * Ties command ids to what the frame does, through the command table that menus and shortcuts
 * share. A command has a handler and, where needed, a test for being enabled and a test for being
 * checked; the tests read the settings or the task list when asked, so no second copy of the state
 * is kept. Task commands go on to the task list, while look commands change the settings first,
 * then apply the skin and refresh the table.
 */
#include "CMainFrame.h"
#include "CommandIds.h"
#include "app/ProgramFolder.h"
#include "app/ProcessFlags.h"
#include "core/VidmillCore.h"
#include "panels/CListWnd.h"
#include "panels/CMainWnd.h"
#include "skin/SkinManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace vidmill {

namespace {

// Task commands the task list carries out.
constexpr int kTaskListCommands[] = {cmd::kAddFile,   cmd::kAddDir,    cmd::kProperty,  cmd::kDelete,
                                     cmd::kEmpty,     cmd::kCheckAll,  cmd::kUncheckAll, cmd::kStart,
                                     cmd::kPause,     cmd::kStop,      cmd::kItemStart, cmd::kItemPause,
                                     cmd::kItemStop,  cmd::kDestFile,  cmd::kPlayOutput};

// Opens a web address from a language file; only web addresses are opened.
void OpenWebAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address));
    // A text without a scheme, an empty one included, matches neither and opens nothing.
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) {
        QDesktopServices::openUrl(url);
    }
}

}  // namespace

void CMainFrame::RegisterCommands() {
    RegisterTaskListCommands();
    RegisterLookCommands();
    RegisterDialogCommands();
    // The language ids are consecutive, so an id's distance from the first is the language's
    // index: the first id gives 0, the third gives 2. SwitchLanguage checks that index against the
    // languages present.
    commands_.SetRangeHandler(cmd::kLanguageFirst, cmd::kLanguageLast,
                              [this](int id) { SwitchLanguage(id - cmd::kLanguageFirst); });
    commands_.SetHandler(
        cmd::kShowMenu,
        [this](int) {
            settings_.showmenu = !settings_.showmenu;
            ApplyMenuVisibility();
        },
        {}, [this](int) { return settings_.showmenu; });
    for (const int id : {cmd::kHelpTopic, cmd::kContextHelp, cmd::kHelp, cmd::kHelpIndex}) {
        commands_.SetHandler(id, [this](int) { OpenManual(); });
    }
    commands_.SetHandler(cmd::kSupport, [this](int) { OpenWebAddress(Languages().GetText("feedback_url")); });
    // A window hidden in the notification area closes without ending the event loop.
    commands_.SetHandler(cmd::kExit, [this](int) {
        // close() returns false when the window refuses to close, and the program then goes on
        // running.
        if (close()) {
            QCoreApplication::quit();
        }
    });
    commands_.SetHandler(cmd::kTrayOpen, [this](int) { RestoreFromTray(); });
    commands_.SetHandler(
        cmd::kTrayBackground,
        [this](int) {
            settings_.background = !settings_.background;
            // The setting and the global flag change together; a change to one alone would leave
            // the menu's check mark and the flag's readers in disagreement.
            g_background.store(settings_.background);
        },
        {}, [this](int) { return settings_.background; });
    RegisterShortcuts();
}

void CMainFrame::RegisterTaskListCommands() {
    for (const int id : kTaskListCommands) {
        commands_.SetHandler(
            id,
            [this](int command) {
                // Tasks start only into a folder that exists (it is created when missing).
                const bool start = command == cmd::kStart || command == cmd::kItemStart;
                // Checked before the list sees the command, so a refused folder leaves the tasks
                // untouched. Pause, stop and the list's editing commands skip the check.
                if (start && !mainWnd_->ValidateOutputFolder()) {
                    return;
                }
                listWnd_->OnCommand(command, mainWnd_->OutputFolder());
            },
            // The menus are built before the panels exist.
            [this](int command) { return listWnd_ != nullptr && listWnd_->IsCommandEnabled(command); });
    }
}

void CMainFrame::RegisterLookCommands() {
    const std::pair<int, const char*> skins[] = {
        {cmd::kSkinNormal, "normal"}, {cmd::kSkinAroma, "aroma"}, {cmd::kSkinSimple, "simple"}};
    for (const auto& [id, name] : skins) {
        // The checked test keeps its own copy of the name because it runs long after this loop has
        // ended.
        commands_.SetHandler(
            id, [this](int command) { SelectSkin(command); }, {},
            [this, name = std::string(name)](int) { return settings_.skinstyle == name; });
    }
    // One number serves as the index into the command ids, as the argument of SetSkinColor and as
    // the stored colour. The colours are disabled under the normal skin.
    for (int color = 0; color < 9; ++color) {
        commands_.SetHandler(
            cmd::kColorCommands[color], [this, color](int) { SetSkinColor(color); },
            [this](int) { return settings_.skinstyle != "normal"; },
            [this, color](int) { return settings_.skincolor == color; });
    }
}

void CMainFrame::RegisterShortcuts() {
    const std::pair<int, QKeySequence> keys[] = {
        {cmd::kAddFile, QKeySequence(Qt::CTRL | Qt::Key_F)}, {cmd::kAddDir, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {cmd::kStart, QKeySequence(Qt::CTRL | Qt::Key_S)},   {cmd::kPause, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {cmd::kStop, QKeySequence(Qt::CTRL | Qt::Key_T)},    {cmd::kShowMenu, QKeySequence(Qt::CTRL | Qt::Key_M)},
        {cmd::kHelp, QKeySequence(Qt::Key_F1)},              {cmd::kContextHelp, QKeySequence(Qt::SHIFT | Qt::Key_F1)}};
    for (const auto& [id, key] : keys) {
        // This is the same action the menus show, so its enabled state covers the shortcut too: a
        // disabled action ignores its keys.
        QAction* action = commands_.Action(id);
        action->setShortcut(key);
        // On the frame itself, so the keys work while the menu bar is hidden.
        addAction(action);
    }
}

// The normal skin puts the colour back to 0, while the other two keep it. Colour 3 under aroma
// stays 3 under simple, but after a visit to normal it is 0. An id that is neither normal nor
// aroma counts as simple.
void CMainFrame::SelectSkin(int commandId) {
    if (commandId == cmd::kSkinNormal) {
        settings_.skincolor = 0;
        settings_.skinstyle = "normal";
    } else {
        settings_.skinstyle = commandId == cmd::kSkinAroma ? "aroma" : "simple";
    }
    SkinManager::Apply(settings_.skinstyle, settings_.skincolor);
    // Moves the check marks and enables or disables the colour commands for the new skin.
    commands_.Update();
}

void CMainFrame::SetSkinColor(int color) {
    settings_.skincolor = color;
    SkinManager::Apply(settings_.skinstyle, settings_.skincolor);
    commands_.Update();
}

void CMainFrame::OpenManual() {
    // The folder and the relative path are joined as they are, so DataFolder() has to end with a
    // separator.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(DataFolder()) +
                                                  QStringLiteral("manual/index.html")));
}

}  // namespace vidmill
