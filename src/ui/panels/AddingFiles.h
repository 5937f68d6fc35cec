#pragma once

#include "jobs/ProbedSource.h"

#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace vidmill {

class LangMgr;
class ProbeQueue;
struct ProbeProgress;

// One adding of files to the task list. A probe queue probes the files (folders
// expanded) off the window thread while a progress dialog with cancel shows how far it
// got; each result goes to the row callback on the window thread, in the order the
// files were given. Run returns when every file was handed over or the user cancelled;
// the window keeps answering all the while, and a file still being probed at a cancel
// is left to its probe thread.
class AddingFiles : public QObject {
public:
    // How many files are probed at once.
    static constexpr int kProbeThreads = 2;

    using RowCallback = std::function<void(ProbedSource source)>;

    AddingFiles(const LangMgr& languages, QWidget* window, RowCallback addRow);
    ~AddingFiles() override;

    // More files or folders, after those given before (also while Run runs).
    void Add(const QStringList& paths);
    // Runs an event loop until every file was handed over or the user cancelled.
    void Run();

private:
    // Hands the results ready over and shows the progress; quits the loop at the end.
    void TakeResults();
    void ShowProgress(const ProbeProgress& progress);
    void Cancel();

    const LangMgr& languages_;
    RowCallback addRow_;
    std::unique_ptr<QProgressDialog> progress_;
    QEventLoop loop_;
    bool taking_ = false;  // TakeResults runs (the progress dialog may process events)
    bool again_ = false;   // TakeResults was called meanwhile
    bool done_ = false;
    // Set by a probe thread when it posts TakeResults, cleared on this thread when that runs.
    std::atomic<bool> posted_{false};
    // Last, so that it goes first: no notice comes once it is gone.
    std::unique_ptr<ProbeQueue> queue_;
};

}  // namespace vidmill
