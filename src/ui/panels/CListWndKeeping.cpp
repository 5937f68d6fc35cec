// The task list kept between runs: restoring it at start, saving it after changes, and
// continuing the tasks a crash interrupted.
#include "CItemList.h"
#include "CListWnd.h"
#include "StatusIcons.h"
#include "TaskListKeeper.h"
#include "TaskRowTexts.h"
#include "controls/LangText.h"
#include "core/VidmillCore.h"
#include "jobs/SourceChecks.h"
#include "jobs/VideoManager.h"

#include <map>
#include <unordered_map>

namespace vidmill {

int CListWnd::KeepTaskList(const std::filesystem::path& file) { return KeepTaskList(file, LoadTaskListFile(file)); }

int CListWnd::KeepTaskList(const std::filesystem::path& file, SavedTaskList saved) {
    int interrupted = 0;
    list_->clearSelection();
    // The rows are made whole before they join the list at once: the list then lays
    // itself out once instead of once a row.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(saved.tasks.size()));
    std::vector<SourceToCheck> sources;
    sources.reserve(saved.tasks.size());
    for (SavedTask& entry : saved.tasks) {
        tasks_.RestoreTask(std::move(entry.task));
        const VideoTask& task = *tasks_.tasks().back();
        interrupted += task.interrupted ? 1 : 0;
        CItemRow* row = MakeTaskRow(task, task.state != kTaskCompleted && (entry.checked || task.interrupted));
        if (task.state == kTaskCompleted || task.state == kTaskFailed) {
            row->setText(CItemList::kStatus, EndStatusText(core_.languages(), task));
            row->data.shownState = task.state;
        }
        ShowIdleReason(row, task);
        rows.push_back(row);
        sources.push_back({task.id, task.path, {task.sourceSize, task.sourceModified}});
    }
    list_->addTopLevelItems(rows);
    // Thousands of sources, maybe on a sleeping or removed disk, are checked after the
    // window shows; a start checks its own sources again.
    sourceChecks_ = std::make_unique<SourceChecks>(std::move(sources), [this](std::vector<SourceCheckResult> found) {
        QMetaObject::invokeMethod(
            this, [this, found = std::move(found)] { ShowSourceChecks(found); }, Qt::QueuedConnection);
    });
    keeper_ = std::make_unique<TaskListKeeper>(file, [this] {
        // The task manager keeps its tasks in row order; the rows say which are checked.
        std::unordered_map<int, bool> checked;
        checked.reserve(static_cast<size_t>(list_->RowCount()));
        for (int row = 0; row < list_->RowCount(); ++row) {
            checked[list_->Row(row)->data.taskId] = list_->IsChecked(row);
        }
        std::vector<TaskListEntry> entries;
        entries.reserve(tasks_.tasks().size());
        for (const auto& task : tasks_.tasks()) {
            entries.push_back({task.get(), checked[task->id]});
        }
        return entries;
    });
    tasks_.SetChangeNotice([keeper = keeper_.get()] { keeper->Changed(); });
    // What was set aside, or restored from an older format, is written anew at once.
    keeper_->Changed();
    return saved.endedNormally ? 0 : interrupted;
}

void CListWnd::ContinueInterrupted() {
    std::map<std::string, std::vector<int>> byFolder;
    for (int row = 0; row < list_->RowCount(); ++row) {
        const VideoTask* task = TaskOfRow(row);
        if (task != nullptr && task->interrupted) {
            list_->SetChecked(row, true);
            byFolder[task->outputFolder].push_back(task->id);
        }
    }
    for (const auto& [folder, ids] : byFolder) {
        StartIds(QString::fromStdString(folder), ids, false);
    }
}

void CListWnd::OfferToContinue(int count) {
    if (question_(LangText(core_.languages(), "tasks_interrupted_ask").arg(count))) {
        ContinueInterrupted();
    }
}

void CListWnd::ShowSourceChecks(const std::vector<SourceCheckResult>& found) {
    std::unordered_map<int, int> checks;
    for (const SourceCheckResult& result : found) {
        checks[result.taskId] = result.check;
    }
    for (int row = 0; row < list_->RowCount() && !checks.empty(); ++row) {
        const auto check = checks.find(list_->Row(row)->data.taskId);
        VideoTask* task = check != checks.end() ? TaskOfRow(row) : nullptr;
        if (task == nullptr) {
            continue;
        }
        // A task started meanwhile had its source checked by its start.
        if (task->state != kTaskRunning && task->state != kTaskPaused && task->state != kTaskQueued) {
            task->sourceCheck = check->second;
            ShowIdleReason(row, *task);
        }
        checks.erase(check);
    }
}

bool CListWnd::ShowIdleReason(int row, const VideoTask& task) { return ShowIdleReason(list_->Row(row), task); }

bool CListWnd::ShowIdleReason(CItemRow* item, const VideoTask& task) {
    const char* key = task.sourceCheck == kSourceGone      ? "source_gone"
                      : task.sourceCheck == kSourceChanged ? "source_changed"
                      : task.interrupted                   ? "task_interrupted"
                                                           : nullptr;
    if (item == nullptr || key == nullptr) {
        return false;
    }
    item->setText(CItemList::kStatus, LangText(core_.languages(), key));
    if (task.interrupted) {
        item->setIcon(CItemList::kName, InterruptedIcon());
    }
    return true;
}

}  // namespace vidmill
