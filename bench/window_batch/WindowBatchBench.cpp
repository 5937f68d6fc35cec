// vidmill-window-batch-bench: converts files through the window program's task list as a
// user does (files added, Start), in a copy of the built program folder whose settings
// choose the profile and the task limit, and returns when the batch has ended. Run it
// offscreen (QT_QPA_PLATFORM=offscreen) and time the whole process. With --add-only it
// adds the files (folders expanded), prints how long that took and ends there.
// Usage: vidmill-window-batch-bench --profile NAME --max-tasks N --output DIR [--add-only] FILE...
#include "app/CVidmillApp.h"
#include "app/ProgramFolder.h"
#include "frame/CMainFrame.h"
#include "jobs/VideoManager.h"
#include "panels/CListWnd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

struct Options {
    std::string profile;
    int maxTasks = 2;
    QString output;
    QStringList files;
    bool addOnly = false;
};

// The process's resident memory in kB (VmRSS), or -1.
long ResidentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toLong();
        }
    }
    return -1;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--profile") == 0 && hasValue) {
            options.profile = argv[++i];
        } else if (std::strcmp(argv[i], "--max-tasks") == 0 && hasValue) {
            options.maxTasks = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--output") == 0 && hasValue) {
            options.output = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--add-only") == 0) {
            options.addOnly = true;
        } else {
            options.files << QString::fromLocal8Bit(argv[i]);
        }
    }
    return !options.profile.empty() && options.maxTasks > 0 && !options.output.isEmpty() && !options.files.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s --profile NAME --max-tasks N --output DIR [--add-only] FILE...\n", argv[0]);
        return 2;
    }
    QTemporaryDir folder;
    const QString built = QString::fromLocal8Bit(VIDMILL_PROGRAM_DIR);
    for (const char* data : {"lang", "profiles", "icons", "manual"}) {
        QFile::link(built + QLatin1Char('/') + QLatin1String(data), folder.filePath(QLatin1String(data)));
    }
    QFile settings(folder.filePath(QStringLiteral("Vidmill.xml")));
    if (!settings.open(QIODevice::WriteOnly)) {
        return 1;
    }
    settings.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Marvane><Basic>"
                                  "<autoupdate>false</autoupdate><istray>false</istray>"
                                  "<max_tasks>%1</max_tasks><param_sel>%2</param_sel></Basic></Marvane>\n")
                       .arg(options.maxTasks)
                       .arg(QString::fromStdString(options.profile))
                       .toUtf8());
    settings.close();
    vidmill::SetProgramFolder(folder.path().toStdString());

    // The program alone: files on its command line would be added at start.
    int programOnly = 1;
    vidmill::CVidmillApp app(programOnly, argv);
    app.SetInstanceName(QStringLiteral("vidmill-bench-%1").arg(::getpid()));
    if (!app.InitInstance()) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    vidmill::CListWnd& list = *app.MainFrame()->ListWnd();
    QDir().mkpath(options.output);
    const long before = ResidentKilobytes();
    QElapsedTimer adding;
    adding.start();
    const int added = list.AddPaths(options.files);
    if (options.addOnly) {
        std::printf("%d rows added in %lld ms\n", added, static_cast<long long>(adding.elapsed()));
        app.ExitInstance(0);
        return added > 0 ? 0 : 1;
    }
    list.StartChecked(options.output);
    // The program's own event loop runs the batch; a light check ends it with the batch.
    QEventLoop loop;
    QTimer ended;
    QObject::connect(&ended, &QTimer::timeout, &loop, [&] {
        if (!list.ProgressTimerActive()) {
            loop.quit();
        }
    });
    ended.start(20);
    loop.exec();
    int completed = 0;
    for (const auto& task : list.Tasks().tasks()) {
        completed += task->state == vidmill::kTaskCompleted ? 1 : 0;
    }
    std::printf("%d of %d files converted\n", completed, static_cast<int>(options.files.size()));
    std::printf("resident memory: %ld kB before the files were added, %ld kB after the batch\n", before,
                ResidentKilobytes());
    app.ExitInstance(0);
    return completed == static_cast<int>(options.files.size()) ? 0 : 1;
}
