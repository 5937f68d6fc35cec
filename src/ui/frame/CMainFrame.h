#pragma once

#include "CommandTable.h"
#include "PopupMenu.h"
#include "panels/ProfileTarget.h"
#include "jobs/VideoManager.h"
#include "tray/CTrayIcon.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <utility>

class QMenuBar;

namespace vidmill {

class BatchNotifier;
class CButtonBarWnd;
class CListWnd;
class CMainWnd;
class CParamWnd;
class CPlayerWnd;
class VidmillCore;
struct AppSettings;

// The program's only top-level window: the menu bar over five panels (button bar, task
// list and main panel on the left; parameter and player panels on the right). It routes
// every command, applies the looks and the interface language, hides itself to the
// notification area, and receives the notifications that worker threads and panels post.
class CMainFrame : public QMainWindow, public ICommandTarget, public IProfileTarget {
    Q_OBJECT
public:
    explicit CMainFrame(VidmillCore& core, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CommandTable& Commands() override { return commands_; }
    const LangMgr& Languages() const override;
    std::string CurrentLanguage() const override;

    QMenuBar* MenuBar() const { return menuBar_; }
    CButtonBarWnd* ButtonBar() const { return buttonBar_; }
    CListWnd* ListWnd() const { return listWnd_; }
    CMainWnd* MainWnd() const { return mainWnd_; }
    CParamWnd* ParamWnd() const { return paramWnd_; }
    CPlayerWnd* PlayerWnd() const { return playerWnd_; }
    // The conversion tasks the task list shows.
    CVideoManager& Tasks() { return tasks_; }
    CTrayIcon& TrayIcon() { return tray_; }

    // Lays the menu bar and the panels out over the client area.
    void RecalcLayout();
    // Shows or hides the menu bar as "showmenu" says, and lays out again when it changed.
    void ApplyMenuVisibility();

    // Switches to the language at that index of the language list; a failed switch, or
    // one to the current language, changes nothing.
    void SwitchLanguage(int index);
    // Relabels the menus, the panels, the log window and the title.
    void ApplyLanguage();

    // The look commands: skin by command id, and the colour tint 0 to 8.
    void SelectSkin(int commandId);
    void SetSkinColor(int color);

    void HideToTray();
    void RestoreFromTray();
    // A second start or a click on a desktop notification asked for the window: back
    // from the notification area, or from the task bar with its maximised or normal
    // size, and to the front.
    void ComeForward();
    QString TrayTooltipText() const;

    // Files named on the command line or handed over by a second start.
    void OpenFiles(const QStringList& paths);
    // A profile chosen in the main panel goes to the task list's selected tasks.
    void ApplyProfileToSelection(const ConvertSetting& profile) override;
    // Keeps the window's rectangle and state in the settings (done when it closes).
    void StoreWindowPlacement();

    // The running update download's progress values as last posted (0x2402): bytes
    // done and expected; zero once the download has finished (0x2401).
    std::pair<qintptr, qintptr> UpdateProgress() const { return updateProgress_; }
    void SetDownloadFinishedHandler(std::function<void(qintptr)> handler) { downloadFinished_ = std::move(handler); }
    // The log window while it is open (a window of its own that the log dialog creates).
    QWidget* LogWindow() const { return logWindow_; }
    void SetLogWindowFactory(std::function<QWidget*(CMainFrame&)> factory) { logWindowFactory_ = std::move(factory); }

signals:
    // The log window should show the log of that task list row (-1: no row).
    void taskLogRequested(int row);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void CreatePanels();
    void RegisterCommands();
    void RegisterTaskListCommands();
    void RegisterLookCommands();
    void RegisterDialogCommands();
    void RegisterShortcuts();
    void BuildMainMenu();
    void OpenManual();
    void OnTrayCallback(qintptr mouseMessage);
    void OnLogWindow(qintptr open);
    void OnListSelect(qintptr row, qintptr selected);

    VidmillCore& core_;
    AppSettings& settings_;
    CommandTable commands_;
    CVideoManager tasks_;
    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    CButtonBarWnd* buttonBar_ = nullptr;
    CListWnd* listWnd_ = nullptr;
    CMainWnd* mainWnd_ = nullptr;
    CParamWnd* paramWnd_ = nullptr;
    CPlayerWnd* playerWnd_ = nullptr;
    BatchNotifier* notifier_ = nullptr;
    QPointer<QWidget> logWindow_;
    std::function<QWidget*(CMainFrame&)> logWindowFactory_;
    CTrayIcon tray_;
    QTimer idleTimer_;
    QTimer tipTimer_;
    QTimer logRefresh_;
    bool restoreMaximized_ = false;
    std::pair<qintptr, qintptr> updateProgress_{0, 0};
    std::function<void(qintptr)> downloadFinished_;
};

}  // namespace vidmill
