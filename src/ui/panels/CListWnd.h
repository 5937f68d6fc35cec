#pragma once

#include "catalogue/ConvertSetting.h"
#include "controls/CResizableDialog.h"
#include "jobs/ProbedSource.h"
#include "jobs/TaskListFormat.h"

#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vidmill {

class AddingFiles;
class BatchNotifier;
class CItemList;
class CItemRow;
class CParamWnd;
class CPlayerWnd;
class CVideoManager;
class SourceChecks;
class TaskListKeeper;
class VidmillCore;
struct SourceCheckResult;
struct VideoTask;

// Counts of the list's tasks shown in the notification-area tooltip.
struct TaskCounts {
    int total = 0;
    int running = 0;
    int completed = 0;
};

// The task list panel: one row per conversion task of the task manager. The user adds
// files here, checks and selects rows, and starts, pauses and stops tasks; a one-second
// timer polls the task manager while tasks run and redraws progress, time left and
// status. Selecting rows shows those tasks in the parameter and player panels.
class CListWnd : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int kProgressTimerMs = 1000;
    static constexpr int kSelectionTimerMs = 300;

    // Asks the user a yes/no question; true for yes.
    using Question = std::function<bool(const QString& text)>;

    CListWnd(VidmillCore& core, CVideoManager& tasks, QWidget* parent);
    ~CListWnd() override;

    // The panels that follow the selection (either may be null).
    void SetPanels(CParamWnd* params, CPlayerWnd* player);
    // Replaces the "convert again?" question (tests answer it themselves).
    void SetQuestion(Question question) { question_ = std::move(question); }
    // Replaces the desktop notification shown when a batch ends unseen.
    void SetNotifier(BatchNotifier* notifier) { notifier_ = notifier; }
    BatchNotifier* Notifier() const { return notifier_; }

    CItemList* List() const { return list_; }
    CVideoManager& Tasks() const { return tasks_; }

    // Whether the list can carry the task command out now, and carrying it out (the
    // start commands with the output folder).
    bool IsCommandEnabled(int id) const;
    void OnCommand(int id, const QString& outputFolder);

    // The open-file dialog, then AddPaths of the chosen files.
    void AddFiles();
    // The folder picker, then AddPaths of the folder.
    void AddFolder();
    // Adds a row for every file, folders expanded recursively, in the order given. The
    // files are probed off the window thread, which keeps answering meanwhile, with a
    // progress dialog (with cancel); the files that gave no task are listed together at
    // the end. The number of rows added. Paths given while files are being added are
    // added after them, by that adding (0 here).
    int AddPaths(const QStringList& paths);

    // Keeps the list in the file from now on: first brings back the tasks it holds
    // (completed ones unchecked, those that were running or waiting as interrupted and
    // checked, the others as they were), then saves after every change that matters and,
    // when the panel goes, once more as ended normally. An unusable file is set aside
    // and the list starts empty. The number of interrupted tasks when the file says the
    // program that wrote it did not end normally (a crash, a kill, a power cut), else 0.
    int KeepTaskList(const std::filesystem::path& file);
    // The same with the list already read from the file (LoadTaskListFile).
    int KeepTaskList(const std::filesystem::path& file, SavedTaskList saved);
    TaskListKeeper* Keeper() const { return keeper_.get(); }
    // Starts every interrupted task again, each into the output folder it had.
    void ContinueInterrupted();
    // Says that the count of tasks were interrupted and continues them when the user
    // agrees.
    void OfferToContinue(int count);
    void RemoveSelected();
    void RemoveAll();
    void CheckAll(bool checked);
    void SelectAll();
    void StartChecked(const QString& folder);
    void StartSelected(const QString& folder);
    void PauseChecked();
    void PauseSelected();
    void StopChecked();
    void StopSelected();
    // The media properties of the first selected row's task, modal; previous and next
    // move the selection along.
    void ShowProperties();
    // The task ids of the selected rows in row order.
    std::vector<int> SelectedIds() const;

    // Updates one row from its task: 1 when it runs, 0 when not, -1 without a task.
    int RefreshRow(int row);
    void RefreshRows();
    // One tick of the progress timer: polls the task manager, refreshes the rows and,
    // when nothing runs any more, ends the batch.
    void OnProgressTimer();
    // A job ended: what the next tick would do, at once, while a batch runs.
    void OnJobEnded();
    bool ProgressTimerActive() const { return progressTimer_.isActive(); }
    // How often the rows are redrawn while tasks run (a test sets a tick that never
    // comes, to see that scheduling does not wait for it).
    void SetProgressTimerInterval(int ms) { progressTimer_.setInterval(ms); }
    // Shows the selected tasks in the parameter and player panels.
    void SyncSelection();
    // A selected task is running or paused (the parameter panel is then greyed).
    bool SelectionBusy() const;

    // A parameter change from the parameter panel for every selected task.
    void ApplyParameterText(const std::string& key, const std::string& text);
    void ApplyParameterIndex(const std::string& key, int index);
    // Gives every selected task that neither runs nor is paused a copy of the profile.
    void ApplyProfile(const ConvertSetting& profile);
    // Sorts the rows by the column's text (again: the other way round) and puts the
    // task manager's tasks in the new order.
    void SortByColumn(int column);

    // Files named on the command line, handed over by a second start or dropped.
    void AddFiles(const QStringList& paths) { AddPaths(paths); }
    // A line of conversion text for the task with the job id.
    void AppendTaskText(int jobId, const QString& text);
    TaskCounts Counts() const;
    // The row whose log the log window shows first: the focused row when it is
    // selected, else the first selected row; -1 when no row is selected.
    int LogRow() const;
    // The log text of the task in that row; empty when the row has no task.
    QString LogText(int row) const;
    void ApplyLanguage() override;

signals:
    // Every task is ready or completed and the settings say to close the program.
    void closeProgramRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VideoTask* TaskOfRow(int row) const;
    // Adds the row of a probed file; false (with the reason) when it gave no task.
    bool AddFileRow(ProbedSource source, QString* reason);
    // A row for a task of the task manager, not yet in the list.
    CItemRow* MakeTaskRow(const VideoTask& task, bool checked);
    // Adds the row of a task of the task manager, checked or not; a row checked with
    // selectChecked is selected as well, as a check by the user selects it.
    void AddTaskRow(const VideoTask& task, bool checked, bool selectChecked);
    // The status text of a task that does not run: why it cannot start, or that it was
    // interrupted; false when neither holds.
    bool ShowIdleReason(int row, const VideoTask& task);
    bool ShowIdleReason(CItemRow* item, const VideoTask& task);
    // Shows the restored tasks whose sources were found gone or changed.
    void ShowSourceChecks(const std::vector<SourceCheckResult>& found);
    bool AnyRow(bool checkedRows, const std::function<bool(int state)>& test) const;
    std::vector<int> RowIds(bool checkedRows) const;
    void StartIds(const QString& folder, const std::vector<int>& ids, bool selectionStarted);
    void WriteOutputSize(int row, const VideoTask& task);
    void OnItemChanged(int row);
    void OnSelectionChanged(const std::vector<int>& selected, const std::vector<int>& deselected);
    void OnSelectionTimer();
    void EndBatch();
    void ShowContextMenu(const QPoint& pos);
    void OpenOutput(bool folder);
    bool Ask(const char* key);

    VidmillCore& core_;
    CVideoManager& tasks_;
    CItemList* list_;
    CParamWnd* params_ = nullptr;
    CPlayerWnd* player_ = nullptr;
    BatchNotifier* notifier_ = nullptr;
    Question question_;
    QTimer progressTimer_;
    QTimer selectionTimer_;
    QString lastFolder_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    int nextRowIndex_ = 0;
    // The parameter panel is greyed for a running or paused selected task.
    bool panelGreyed_ = false;
    // The tasks started since the progress timer last started (the current batch).
    std::vector<int> batch_;
    std::unique_ptr<TaskListKeeper> keeper_;
    // The adding of files under way, while AddPaths runs.
    AddingFiles* adding_ = nullptr;
    // The restored tasks' sources being checked.
    std::unique_ptr<SourceChecks> sourceChecks_;
};

}  // namespace vidmill
