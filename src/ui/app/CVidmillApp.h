#pragma once

#include "QtDesktopShell.h"
#include "QuitOnSignal.h"
#include "SingleInstance.h"
#include "UpdateHooks.h"
#include "core/VidmillCore.h"

#include <QApplication>
#include <memory>

namespace vidmill {

class CMainFrame;

// The application object: one copy per user, the engine core's start-up and shut-down
// in their order, the look, and the main frame.
class CVidmillApp : public QApplication {
    Q_OBJECT
public:
    CVidmillApp(int& argc, char** argv);
    ~CVidmillApp() override;

    // Brings the program up. False when the process should end at once: another copy
    // runs (it was asked to come forward; nothing was written), or start-up failed
    // (logged; exitCode() tells which).
    bool InitInstance();
    // Shuts down in order after the event loop; the exit code.
    int ExitInstance(int loopExitCode);
    int exitCode() const { return exitCode_; }

    VidmillCore& Core() { return core_; }
    CMainFrame* MainFrame() const { return frame_.get(); }
    // Filled by the update component before InitInstance.
    UpdateHooks& Updates() { return updates_; }
    // Replaces the name the copies of the program meet under (tests).
    void SetInstanceName(const QString& name);

    // Media files named on the command line (the updater's options excluded).
    static QStringList FilesFromArguments(const QStringList& arguments);

private:
    bool create_main_frame();
    void PlaceMainWindow();
    // Tells the user, once the window is up, which damaged settings files start-up
    // moved aside.
    void ReportDamagedSettings();

    VidmillCore core_;
    UpdateHooks updates_;
    QtDesktopShell shell_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<QuitOnSignal> quitOnSignal_;
    std::unique_ptr<CMainFrame> frame_;
    int exitCode_ = 0;
};

}  // namespace vidmill
