/*
 * Takes the window program from its command line to a shown main frame and back down again.
 * InitInstance claims the per-user name or passes its files to the running copy, then starts the
 * core, creates the frame and restores the kept task list. Notices that need the window are queued
 * on zero timers and wait for the event loop. ExitInstance gives the core hooks that tear down the
 * frame, temporary files, downloader and skin.
 */
#include "CVidmillApp.h"

#include "FramePoster.h"
#include "app/Log.h"
#include "controls/LangText.h"
#include "core/TaskTextHook.h"
#include "frame/CMainFrame.h"
#include "frame/WindowPlacement.h"
#include "jobs/TaskListFile.h"
#include "jobs/VideoManager.h"
#include "panels/CListWnd.h"
#include "skin/SkinManager.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <future>

namespace vidmill {

CVidmillApp::CVidmillApp(int& argc, char** argv)
    : QApplication(argc, argv), instance_(std::make_unique<SingleInstance>()) {
    setApplicationName(QStringLiteral("Vidmill"));
    setDesktopFileName(QStringLiteral("vidmill"));
}

// Defined here because the header only forward-declares CMainFrame, and unique_ptr needs the
// complete type to delete it.
CVidmillApp::~CVidmillApp() = default;

// Call before InitInstance: a new object has neither the claimed lock nor the comeForward
// connection.
void CVidmillApp::SetInstanceName(const QString& name) { instance_ = std::make_unique<SingleInstance>(name); }

QStringList CVidmillApp::FilesFromArguments(const QStringList& arguments) {
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith(QLatin1Char('-'))) {
            continue;
        }
        const QUrl url(argument);
        files << (url.isLocalFile() ? url.toLocalFile() : QFileInfo(argument).absoluteFilePath());
    }
    return files;
}

bool CVidmillApp::InitInstance() {
    const QStringList files = FilesFromArguments(arguments());
    if (!instance_->Claim()) {
        instance_->HandOver(files);
        exitCode_ = 0;
        return false;
    }
    // The kept task list is read and parsed meanwhile the rest of the program starts.
    std::future<SavedTaskList> kept =
        std::async(std::launch::async, [file = TaskListPath()] { return LoadTaskListFile(file); });
    VidmillCore::StartupHooks hooks;
    hooks.handleUpdateCommandLine = updates_.handleCommandLine;
    hooks.applyPendingUpdate = updates_.applyPendingUpdate;
    SkinManager::Apply("normal", 0);
    SetDesktopShell(&shell_);
    if (!core_.Start(hooks)) {
        if (!core_.startupError().empty()) {
            QMessageBox::critical(nullptr, QString(), QString::fromStdString(core_.startupError()));
        }
        // Returning early still waits for the list reader, since the destructor of a future from
        // std::async blocks until its task ends.
        exitCode_ = 1;
        return false;
    }
    if (!create_main_frame()) {
        WriteLog("create_main_frame failed!\n");
        exitCode_ = 1;
        return false;
    }
    // The frame is the connection's context, so destroying it disconnects the lambda, although the
    // instance keeps listening until Release.
    connect(instance_.get(), &SingleInstance::comeForward, frame_.get(), [this](const QStringList& handed) {
        frame_->ComeForward();
        frame_->OpenFiles(handed);
    });
    if (updates_.startCheckIfDue) {
        updates_.startCheckIfDue();
    }
    ReportDamagedSettings();
    SetTaskTextHook(PostTaskText);
    quitOnSignal_ = std::make_unique<QuitOnSignal>();
    // The list of the last run comes back before the files named now join it.
    const int interrupted = frame_->ListWnd()->KeepTaskList(TaskListPath(), kept.get());
    if (interrupted > 0) {
        QTimer::singleShot(0, frame_.get(), [this, interrupted] { frame_->ListWnd()->OfferToContinue(interrupted); });
    }
    frame_->OpenFiles(files);
    return true;
}

bool CVidmillApp::create_main_frame() {
    frame_ = std::make_unique<CMainFrame>(core_);
    frame_->SetDownloadFinishedHandler(updates_.downloadFinished);
    if (updates_.frameCreated) {
        updates_.frameCreated(*frame_);
    }
    PlaceMainWindow();
    return true;
}

void CVidmillApp::PlaceMainWindow() {
    const QScreen* screen = primaryScreen();
    // The qualification is needed: the member of the same name hides the free function.
    const Placement placement = vidmill::PlaceMainWindow(screen->availableGeometry(), screen->geometry(),
                                                         core_.settings().mainwndpos, core_.settings().mainwndstate);
    // Set even when maximizing, so the window has a normal geometry to return to.
    frame_->setGeometry(placement.geometry);
    if (placement.maximized) {
        frame_->showMaximized();
    } else {
        frame_->show();
    }
}

void CVidmillApp::ReportDamagedSettings() {
    for (const VidmillCore::DamagedFileKept& damaged : core_.damagedFilesKept()) {
        const QString text = LangText(core_.languages(), "settings_reset")
                                 .arg(QString::fromStdString(damaged.keptAs.string()));
        QTimer::singleShot(0, frame_.get(), [this, text] {
            QMessageBox::warning(frame_.get(), LangText(core_.languages(), "product_name"), text);
        });
    }
}

int CVidmillApp::ExitInstance(int loopExitCode) {
    // The frame is null when start-up failed before creating it.
    if (frame_ != nullptr) {
        frame_->StoreWindowPlacement();
    }
    VidmillCore::ShutdownHooks hooks;
    // The window goes with its tasks: its panels refer to them, and it stops their jobs.
    hooks.removeAllTasks = [this] { frame_.reset(); };
    hooks.deleteTempFiles = [] { CVideoManager::DeleteTempFiles(); };
    hooks.releaseDownload = updates_.releaseDownload;
    hooks.unloadSkin = [] { SkinManager::Unload(); };
    const int code = core_.ExitInstance(hooks);
    // The name is held until the core has shut down, so a new copy cannot start beside one still
    // closing.
    instance_->Release();
    SetDesktopShell(nullptr);
    // A negative core code wins over the loop's: -1 with 0 gives -1, while 3 with 0 gives 0.
    return code < 0 ? code : loopExitCode;
}

}  // namespace vidmill
