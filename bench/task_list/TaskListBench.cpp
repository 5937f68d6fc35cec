// vidmill-task-list-bench: what keeping the task list costs the window program. Started
// as `vidmill` starts (offscreen, in a copy of the built program folder), it adds the
// files given to the task list as a user does, then changes the state of one task at a
// time as a job's end does, and prints how long the adding took and, for each change,
// how long the change itself took and the longest the window thread was busy in the
// second after it (the save of the list that follows the change runs then). With
// --no-saving the list is not kept: the same steps without a save.
// Usage: vidmill-task-list-bench [--no-saving] [--changes N] FILE...
#include "app/CVidmillApp.h"
#include "app/ProgramFolder.h"
#include "frame/CMainFrame.h"
#include "jobs/Encoder.h"
#include "jobs/VideoManager.h"
#include "panels/CItemList.h"
#include "panels/CListWnd.h"
#include "panels/TaskListKeeper.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

double Ms(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// Runs the event loop for the time given; the longest single pass through it, in ms.
double LongestPass(int ms) {
    QElapsedTimer whole;
    whole.start();
    double longest = 0.0;
    while (whole.elapsed() < ms) {
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, Ms(pass));
        if (Ms(pass) < 0.05) {
            ::usleep(200);  // nothing was waiting
        }
    }
    return longest;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    bool saving = true;
    int changes = 10;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-saving") == 0) {
            saving = false;
        } else if (std::strcmp(argv[i], "--changes") == 0 && i + 1 < argc) {
            changes = std::max(1, std::atoi(argv[++i]));
        } else {
            files << QString::fromLocal8Bit(argv[i]);
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: %s [--no-saving] [--changes N] FILE...\n", argv[0]);
        return 2;
    }
    QTemporaryDir folder;
    const QString built = QString::fromLocal8Bit(VIDMILL_PROGRAM_DIR);
    for (const char* data : {"lang", "profiles", "icons", "manual"}) {
        QFile::link(built + QLatin1Char('/') + QLatin1String(data), folder.filePath(QLatin1String(data)));
    }
    vidmill::SetProgramFolder(folder.path().toStdString());
    // The files are added below, not named to the program (which would add them at start).
    int programArgc = 1;
    vidmill::CVidmillApp app(programArgc, argv);
    app.SetInstanceName(QStringLiteral("vidmill-bench-%1").arg(::getpid()));
    if (!app.InitInstance()) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    vidmill::CListWnd& list = *app.MainFrame()->ListWnd();
    vidmill::CVideoManager& tasks = list.Tasks();
    if (!saving) {
        tasks.SetChangeNotice({});  // the keeper hears of no change: nothing is saved
    }
    LongestPass(200);

    QElapsedTimer adding;
    adding.start();
    const int added = list.AddPaths(files);
    const double addMs = Ms(adding);
    if (added != files.size()) {
        std::fprintf(stderr, "%d of %lld files added\n", added, static_cast<long long>(files.size()));
        return 1;
    }
    // The saves the adding set off are done before the changes.
    LongestPass(vidmill::TaskListKeeper::kSaveDelayMs + 500);

    std::vector<double> changeMs;
    std::vector<double> busyMs;
    for (int i = 0; i < changes; ++i) {
        const int row = (i * 997) % list.List()->RowCount();
        vidmill::VideoTask& task = *tasks.FindTask(list.List()->Row(row)->data.taskId);
        QElapsedTimer change;
        change.start();
        task.state = vidmill::kTaskCompleted;
        task.progress = vidmill::kProgressCompleted;
        tasks.NoteChange();
        list.RefreshRow(row);
        changeMs.push_back(Ms(change));
        busyMs.push_back(LongestPass(vidmill::TaskListKeeper::kSaveDelayMs + 500));
    }
    std::printf("%s: %d files added in %.0f ms; one state change %.3f ms, the window thread busy at most %.1f ms "
                "(median of %d changes; longest %.1f ms)\n",
                saving ? "saving" : "not saving", added, addMs, Median(changeMs), Median(busyMs), changes,
                *std::max_element(busyMs.begin(), busyMs.end()));
    return app.ExitInstance(0);
}
