// vidmill-window-start-bench: starts the window program as `vidmill` does (application
// object, engine core with the shipped catalogue and languages, main frame) in a copy of
// the built program folder, and prints how long after the process started the main
// window was on the screen.
#include "app/CVidmillApp.h"
#include "app/ProgramFolder.h"
#include "frame/CMainFrame.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Seconds since boot when this process started, from /proc/self/stat.
double ProcessStartSeconds() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    // After the name: state is field 3; starttime is field 22.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long ticks = 0;
    fields >> ticks;
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double BootSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    const auto mainEntered = std::chrono::steady_clock::now();
    QTemporaryDir folder;
    const QString built = QString::fromLocal8Bit(VIDMILL_PROGRAM_DIR);
    for (const char* data : {"lang", "profiles", "icons", "manual"}) {
        QFile::link(built + QLatin1Char('/') + QLatin1String(data), folder.filePath(QLatin1String(data)));
    }
    vidmill::SetProgramFolder(folder.path().toStdString());

    vidmill::CVidmillApp app(argc, argv);
    app.SetInstanceName(QStringLiteral("vidmill-bench-%1").arg(::getpid()));
    if (!app.InitInstance()) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    const QDeadlineTimer deadline(10000);
    QWindow* window = app.MainFrame()->windowHandle();
    while (window == nullptr || !window->isExposed()) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "the window was not shown within 10 s\n");
            return 1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        window = app.MainFrame()->windowHandle();
    }
    const double sinceProcess = (BootSeconds() - ProcessStartSeconds()) * 1000.0;
    const double sinceMain =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainEntered).count();
    size_t profiles = 0;
    for (const auto& group : app.Core().catalogue()) {
        profiles += group.profiles.size();
    }
    std::printf("window shown %.0f ms after the process started (%.0f ms after main); %zu profiles, %d languages\n",
                sinceProcess, sinceMain, profiles, app.Core().languages().GetLanguageCount());
    return app.ExitInstance(0);
}
