/*
 * Builds the main window around one client widget that holds the menu bar and the panels, and lays
 * them out again whenever that widget is resized. Commands from menus, buttons and panels run
 * through the shared command table, whose states an idle timer refreshes. Numbered events posted
 * to the frame arrive in event(), which passes them to the task list, the log window, the tray
 * code or the download handler. Window placement is kept in the shared settings. Construction and
 * destruction both depend on their order, because panels refer to the commands and tasks.
 */
#include "CMainFrame.h"

#include "CButtonBarWnd.h"
#include "CommandIds.h"
#include "FrameEvents.h"
#include "FrameLayout.h"
#include "MenuResources.h"
#include "QtMenus.h"
#include "WindowPlacement.h"
#include "app/FramePoster.h"
#include "core/VidmillCore.h"
#include "panels/BatchNotifier.h"
#include "panels/CListWnd.h"
#include "panels/CMainWnd.h"
#include "panels/CParamWnd.h"
#include "panels/CPlayerWnd.h"
#include "pictures/Pictures.h"
#include "skin/SkinManager.h"

#include <QCloseEvent>
#include <QMenuBar>

namespace vidmill {

namespace {

// How often enabled and checked states are refreshed while the program is idle.
constexpr int kIdleUpdateMs = 250;
// How often an open log window takes up the conversion text that has arrived.
constexpr int kLogRefreshMs = 500;

}  // namespace

CMainFrame::CMainFrame(VidmillCore& core, QWidget* parent)
    : QMainWindow(parent),
      core_(core),
      settings_(core.settings()),
      commands_(this),
      tasks_(Encoders(), core.settings()) {
    setObjectName(QStringLiteral("MainFrame"));
    setMinimumSize(kMinimumFrameSize);
    setWindowIcon(ProgramIcon());
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("FrameClient"));
    client_->installEventFilter(this);
    setCentralWidget(client_);

    menuBar_ = new QMenuBar(client_);
    menuBar_->setObjectName(QStringLiteral("MenuBar"));
    // Kept inside the client area, where RecalcLayout places it, instead of in a menu bar owned by
    // the desktop.
    menuBar_->setNativeMenuBar(false);
    // Handlers come first, so that the actions which the menu and the button bar ask for find
    // their rules when they are made. The Update() further down evaluates the rules again once the
    // panels exist.
    RegisterCommands();
    BuildMainMenu();
    CreatePanels();

    tray_.SetOwner(this);
    tray_.SetIcon(windowIcon());
    tipTimer_.setInterval(1000);
    connect(&tipTimer_, &QTimer::timeout, this, [this] { tray_.SetTooltip(TrayTooltipText()); });
    // Single shot: the first new text starts the wait, and all text arriving within it is shown by
    // one request.
    logRefresh_.setSingleShot(true);
    logRefresh_.setInterval(kLogRefreshMs);
    connect(&logRefresh_, &QTimer::timeout, this, [this] {
        // The window may have been closed while the timer ran.
        if (logWindow_ != nullptr) {
            emit taskLogRequested(listWnd_->LogRow());
        }
    });
    idleTimer_.setInterval(kIdleUpdateMs);
    connect(&idleTimer_, &QTimer::timeout, &commands_, &CommandTable::Update);
    idleTimer_.start();

    setWindowTitle(QString::fromStdString(Languages().GetText("product_name")));
    ApplyMenuVisibility();
    SkinManager::Apply(settings_.skinstyle, settings_.skincolor);
    commands_.Update();
    RecalcLayout();
    // Done last, because event() uses the panels as soon as a notification arrives.
    SetFrameEventTarget(this);
}

CMainFrame::~CMainFrame() {
    // Cleared before anything is torn down, since event() forwards to the panels deleted below.
    // Deleting client_ takes the menu bar and the panels with it as its children.
    SetFrameEventTarget(nullptr);
    delete logWindow_;
    tray_.Remove();
    // The panels refer to the tasks: they go first, then the running jobs are stopped.
    delete client_;
    tasks_.RemoveAllTasks();
}

void CMainFrame::CreatePanels() {
    buttonBar_ = new CButtonBarWnd(Languages(), client_);
    buttonBar_->BindCommands(commands_);
    listWnd_ = new CListWnd(core_, tasks_, client_);
    mainWnd_ = new CMainWnd(core_, *this, client_);
    mainWnd_->BindCommands(commands_);
    paramWnd_ = new CParamWnd(core_, tasks_, client_);
    playerWnd_ = new CPlayerWnd(settings_, Languages(), tasks_, client_);
    listWnd_->SetPanels(paramWnd_, playerWnd_);
    notifier_ = new BatchNotifier(this);
    listWnd_->SetNotifier(notifier_);
    connect(notifier_, &BatchNotifier::clicked, this, &CMainFrame::ComeForward);
    // Goes through the command table, so the exit command's enabled rule holds here as well.
    connect(listWnd_, &CListWnd::closeProgramRequested, this, [this] { commands_.Execute(cmd::kExit); });
}

const LangMgr& CMainFrame::Languages() const { return core_.languages(); }

std::string CMainFrame::CurrentLanguage() const { return settings_.language; }

void CMainFrame::BuildMainMenu() {
    Menu menu = LoadMenuResource(menu::kMain);
    TranslateMenu(menu, Languages(), settings_.language);
    FillMenuBar(menuBar_, menu, commands_);
}

// Some inputs are the panels' present sizes, and the results are written back to the same panels,
// so one pass feeds the next. All panels must exist before the first call.
void CMainFrame::RecalcLayout() {
    FrameLayoutInput in;
    in.client = client_->size();
    // isVisible() would be false for the menu bar until the frame itself is shown; isHidden()
    // tells whether it was hidden on purpose.
    in.menuVisible = !menuBar_->isHidden();
    in.menuHeight = menuBar_->sizeHint().height();
    in.paramWidth = paramWnd_->width();
    in.player = playerWnd_->size();
    in.mainHeight = mainWnd_->height();
    const FrameLayoutRects rects = ComputeFrameLayout(in);
    buttonBar_->setGeometry(rects.buttonBar);
    listWnd_->setGeometry(rects.taskList);
    mainWnd_->setGeometry(rects.mainPanel);
    paramWnd_->setGeometry(rects.paramPanel);
    paramWnd_->SetTopOffset(rects.paramOffset);
    playerWnd_->setGeometry(rects.playerPanel);
    menuBar_->setGeometry(rects.menuBar);
    for (QWidget* panel : {static_cast<QWidget*>(buttonBar_), static_cast<QWidget*>(listWnd_),
                           static_cast<QWidget*>(mainWnd_), static_cast<QWidget*>(paramWnd_),
                           static_cast<QWidget*>(playerWnd_)}) {
        panel->update();
    }
}

void CMainFrame::ApplyMenuVisibility() {
    // Hidden and "showmenu" are opposites, so differing values mean that the bar is already right:
    // not hidden (false) with showmenu true returns here.
    if (menuBar_->isHidden() != settings_.showmenu) {
        return;
    }
    menuBar_->setVisible(settings_.showmenu);
    RecalcLayout();
}

void CMainFrame::OpenFiles(const QStringList& paths) {
    if (!paths.isEmpty()) {
        listWnd_->AddFiles(paths);
    }
}

void CMainFrame::ApplyProfileToSelection(const ConvertSetting& profile) { listWnd_->ApplyProfile(profile); }

// When maximised, the stored rectangle is left alone: changeEvent saved the normal one on the way
// to maximised, and geometry() would now give the full-screen size.
void CMainFrame::StoreWindowPlacement() {
    if (isMaximized()) {
        settings_.mainwndstate = 1;
    } else {
        settings_.mainwndpos = ToIntRect(geometry());
        settings_.mainwndstate = 0;
    }
}

bool CMainFrame::event(QEvent* event) {
    const int type = event->type();
    // TaskTextEvent does not derive from FrameMessage, so it must be picked out by number before
    // the cast below.
    if (type == msg::kTaskText) {
        const auto* text = static_cast<TaskTextEvent*>(event);
        listWnd_->AppendTaskText(text->jobId(), text->text());
        // An open log window follows the new text, a few times a second at most.
        if (logWindow_ != nullptr && !logRefresh_.isActive()) {
            // A running timer is not restarted, or steady text would keep pushing the refresh
            // back.
            logRefresh_.start();
        }
        return true;
    }
    const auto* message = dynamic_cast<FrameMessage*>(event);
    // Ordinary Qt events go to the base class; a FrameMessage ends here, even with a number the
    // switch does not know.
    if (message == nullptr) {
        return QMainWindow::event(event);
    }
    switch (type) {
    case msg::kComeForward:
        ComeForward();
        break;
    case msg::kTrayCallback:
        OnTrayCallback(message->lParam());
        break;
    case msg::kDownloadDone:
        // The progress values belong to the download that has just ended.
        updateProgress_ = {0, 0};
        // The progress is already zero when the handler runs, so UpdateProgress() called from it
        // no longer reports the old download.
        if (downloadFinished_) {
            downloadFinished_(message->wParam());
        }
        break;
    case msg::kDownloadStep:
        updateProgress_ = {message->wParam(), message->lParam()};
        break;
    case msg::kListSelect:
        OnListSelect(message->wParam(), message->lParam());
        break;
    case msg::kParamChange:
    case msg::kParamChange2:
        if (const auto* change = dynamic_cast<const ParamChangeEvent*>(message)) {
            if (type == msg::kParamChange) {
                listWnd_->ApplyParameterText(change->key(), change->text());
            } else {
                listWnd_->ApplyParameterIndex(change->key(), change->index());
            }
        }
        break;
    case msg::kLogWindow:
        OnLogWindow(message->wParam());
        break;
    default:
        // 0x1520 (a row's check box changed) needs nothing here.
        break;
    }
    return true;
}

void CMainFrame::OnListSelect(qintptr row, qintptr selected) {
    if (logWindow_ != nullptr && selected != 0) {
        emit taskLogRequested(static_cast<int>(row));
    }
}

void CMainFrame::OnLogWindow(qintptr open) {
    if (open == 0) {
        // logWindow_ is a QPointer and becomes null by itself, so a later open makes a new window;
        // deleting null does nothing.
        delete logWindow_;
        return;
    }
    if (logWindow_ != nullptr) {
        logWindow_->raise();
        logWindow_->activateWindow();
        return;
    }
    if (!logWindowFactory_) {
        return;
    }
    logWindow_ = logWindowFactory_(*this);
    if (logWindow_ == nullptr) {
        return;
    }
    // Centres the window on the frame: a frame centre of (600, 500) and a half size of (200, 150)
    // put its corner at (400, 350).
    logWindow_->move(geometry().center() - logWindow_->rect().center());
    logWindow_->show();
    // Asks for the current row's log at once, without waiting for new text or a selection.
    emit taskLogRequested(listWnd_->LogRow());
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        RecalcLayout();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Taken on the change into the maximised state, for StoreWindowPlacement to leave in place at
    // closing.
    if (isMaximized() && !(change->oldState() & Qt::WindowMaximized)) {
        settings_.mainwndpos = ToIntRect(normalGeometry());
    }
    // Without a notification area the window stays an ordinary minimised one, as there would be no
    // icon to bring it back.
    if (isMinimized() && settings_.istray && CTrayIcon::Available()) {
        restoreMaximized_ = change->oldState() & Qt::WindowMaximized;
        // Hidden once the minimise has finished; the window then lives in the tray.
        QTimer::singleShot(0, this, &CMainFrame::HideToTray);
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    tray_.Remove();
    tipTimer_.stop();
    StoreWindowPlacement();
    QMainWindow::closeEvent(event);
}

// Keyboard focus given to the frame is handed on to the task list.
void CMainFrame::focusInEvent(QFocusEvent*) { listWnd_->setFocus(); }

}  // namespace vidmill
