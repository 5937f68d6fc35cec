// vidmill-window-start-bench: starts the window program as `vidmill` does (application
// object, engine core with the shipped catalogue and languages, main frame) in a copy of
// the built program folder, and prints how long after the process started the main
// window was on the screen. With VIDMILL_BENCH_TASKS=N in the environment the program
// folder holds a kept task list of N tasks, which the window restores before it shows,
// and the time to make the text of one save of that list is printed too.
#include "app/CVidmillApp.h"
#include "app/ProgramFolder.h"
#include "frame/CMainFrame.h"
#include "jobs/SourceStamp.h"
#include "jobs/TaskListFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// A task as adding a file makes it: a profile of a dozen parameters and a probed source.
vidmill::VideoTask BenchTask(const std::string& source, int number) {
    vidmill::VideoTask task;
    task.name = "clip " + std::to_string(number) + ".mp4";
    task.path = source;
    const vidmill::SourceStamp stamp = vidmill::StampOf(source);
    task.sourceSize = stamp.size;
    task.sourceModified = stamp.modified;
    task.state = number % 3 == 0 ? vidmill::kTaskCompleted : vidmill::kTaskReady;
    task.profile.name = "DivX Movie";
    task.profile.extname = "avi";
    for (const char* key : {"vcodec", "s", "vb", "r", "aspect", "acodec", "ab", "ar", "ac", "vol", "t", "fs"}) {
        vidmill::SubParameters parameter;
        parameter.name = parameter.key = key;
        parameter.type = "list";
        parameter.displayList = {"Low", "Normal", "High"};
        parameter.stepList = {"1", "2", "3"};
        parameter.value = "2";
        task.profile.parameters.push_back(parameter);
    }
    task.media.duration = 60e6;
    task.media.hasVideo = task.media.hasAudio = 1;
    task.media.width = 1280;
    task.media.height = 720;
    task.media.videoCodec = "h264";
    task.media.audioCodec = "aac";
    task.media.formatName = "QuickTime / MOV";
    return task;
}

// Writes the kept task list of the program folder; the milliseconds one save's text took.
double WriteTaskList(int count, const std::string& source) {
    std::vector<vidmill::VideoTask> tasks;
    for (int i = 0; i < count; ++i) {
        tasks.push_back(BenchTask(source, i));
    }
    std::vector<vidmill::TaskListEntry> entries;
    for (const vidmill::VideoTask& task : tasks) {
        entries.push_back({&task, task.state != vidmill::kTaskCompleted});
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string text = vidmill::FormatTaskList(entries, true);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    vidmill::SaveTaskListFile(vidmill::TaskListPath(), text);
    return ms;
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
    const char* taskCount = std::getenv("VIDMILL_BENCH_TASKS");
    const int tasks = taskCount != nullptr ? std::atoi(taskCount) : 0;
    // Making the list stands in for an earlier run: its time is not the start-up's.
    const auto prepared = std::chrono::steady_clock::now();
    const double formatMs = tasks > 0 ? WriteTaskList(tasks, argv[0]) : 0.0;
    const double prepareMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - prepared).count();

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
    const double sinceProcess = (BootSeconds() - ProcessStartSeconds()) * 1000.0 - prepareMs;
    const double sinceMain =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainEntered).count() - prepareMs;
    size_t profiles = 0;
    for (const auto& group : app.Core().catalogue()) {
        profiles += group.profiles.size();
    }
    std::printf("window shown %.0f ms after the process started (%.0f ms after main); %zu profiles, %d languages",
                sinceProcess, sinceMain, profiles, app.Core().languages().GetLanguageCount());
    if (tasks > 0) {
        std::printf("; %d kept tasks restored, one save's text made in %.1f ms", tasks, formatMs);
    }
    std::printf("\n");
    return app.ExitInstance(0);
}
