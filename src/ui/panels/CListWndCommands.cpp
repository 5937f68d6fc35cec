// The task list's commands: start, pause and stop, their enabling, and the output file.
#include "CListWnd.h"

#include "CItemList.h"
#include "CParamWnd.h"
#include "app/DesktopShell.h"
#include "controls/LangText.h"
#include "core/VidmillCore.h"
#include "dialogs/CPropertyDlg.h"
#include "frame/CommandIds.h"
#include "frame/PopupMenu.h"
#include "frame/MenuResources.h"
#include "jobs/VideoManager.h"

#include <QDesktopServices>
#include <QUrl>
#include <algorithm>

namespace vidmill {

namespace {

bool IsRunning(int state) { return state == kTaskRunning; }
// A paused task counts as active, so it can be stopped, but not as running or queued, so the item
// commands can start it and do not offer to pause it.
bool IsActive(int state) { return state == kTaskRunning || state == kTaskPaused || state == kTaskQueued; }
bool IsRunningOrQueued(int state) { return state == kTaskRunning || state == kTaskQueued; }

}  // namespace

// Goes by the check marks or by the selection, depending on the flag. Rows without a task are
// skipped, so an empty list gives false.
bool CListWnd::AnyRow(bool checkedRows, const std::function<bool(int state)>& test) const {
    for (int row = 0; row < list_->RowCount(); ++row) {
        if (!(checkedRows ? list_->IsChecked(row) : list_->IsRowSelected(row))) {
            continue;
        }
        const VideoTask* task = TaskOfRow(row);
        if (task != nullptr && test(task->state)) {
            return true;
        }
    }
    return false;
}

// The ids come in row order and straight from the rows, whatever state their tasks are in, so
// receivers must cope with tasks the command does not fit.
std::vector<int> CListWnd::RowIds(bool checkedRows) const {
    std::vector<int> ids;
    for (int row = 0; row < list_->RowCount(); ++row) {
        if (checkedRows ? list_->IsChecked(row) : list_->IsRowSelected(row)) {
            ids.push_back(list_->Row(row)->data.taskId);
        }
    }
    return ids;
}

std::vector<int> CListWnd::SelectedIds() const { return RowIds(false); }

// The plain start, pause and stop go by the checked rows, their item counterparts by the selected
// ones.
bool CListWnd::IsCommandEnabled(int id) const {
    const auto selectedCount = [this] {
        int count = 0;
        for (int row = 0; row < list_->RowCount(); ++row) {
            count += list_->IsRowSelected(row) ? 1 : 0;
        }
        return count;
    };
    const auto oneCompletedSelected = [&] {
        // With exactly one row selected, AnyRow can only be testing that row.
        return selectedCount() == 1 && AnyRow(false, [](int state) { return state == kTaskCompleted; });
    };
    const auto anyRowChecked = [this](bool checked) {
        for (int row = 0; row < list_->RowCount(); ++row) {
            if (list_->IsChecked(row) == checked) {
                return true;
            }
        }
        return false;
    };
    switch (id) {
    case cmd::kAddFile:
    case cmd::kAddDir:
        return true;
    case cmd::kDelete:
        return selectedCount() > 0;
    case cmd::kEmpty:
        return list_->RowCount() > 0;
    case cmd::kCheckAll:
        // Offered while at least one row would change; in an empty list neither check command is
        // enabled.
        return anyRowChecked(false);
    case cmd::kUncheckAll:
        return anyRowChecked(true);
    case cmd::kStart:
        // A checked row that is queued enables start but not pause. The item commands below treat
        // a queued row the other way round.
        return AnyRow(true, [](int state) { return !IsRunning(state); });
    case cmd::kPause:
        return AnyRow(true, IsRunning);
    case cmd::kStop:
        return AnyRow(true, IsActive);
    case cmd::kItemStart:
        return AnyRow(false, [](int state) { return !IsRunningOrQueued(state); });
    case cmd::kItemPause:
        return AnyRow(false, IsRunningOrQueued);
    case cmd::kItemStop:
        return AnyRow(false, IsActive);
    case cmd::kDestFile:
    case cmd::kPlayOutput:
        return oneCompletedSelected();
    case cmd::kProperty:
        return selectedCount() == 1;
    default:
        return false;
    }
}

// Does not ask IsCommandEnabled. The handlers cope with having nothing to do: StartIds returns on
// an empty list, and ShowProperties and OpenOutput test their row again. Unknown ids are ignored.
void CListWnd::OnCommand(int id, const QString& outputFolder) {
    switch (id) {
    case cmd::kAddFile:
        AddFiles();
        break;
    case cmd::kAddDir:
        AddFolder();
        break;
    case cmd::kDelete:
        RemoveSelected();
        break;
    case cmd::kEmpty:
        RemoveAll();
        break;
    case cmd::kCheckAll:
    case cmd::kUncheckAll:
        CheckAll(id == cmd::kCheckAll);
        break;
    case cmd::kStart:
        StartChecked(outputFolder);
        break;
    case cmd::kItemStart:
        StartSelected(outputFolder);
        break;
    case cmd::kPause:
        PauseChecked();
        break;
    case cmd::kItemPause:
        PauseSelected();
        break;
    case cmd::kStop:
        StopChecked();
        break;
    case cmd::kItemStop:
        StopSelected();
        break;
    case cmd::kDestFile:
    case cmd::kPlayOutput:
        OpenOutput(id == cmd::kDestFile);
        break;
    case cmd::kProperty:
        ShowProperties();
        break;
    default:
        break;
    }
}

bool CListWnd::Ask(const char* key) { return question_(LangText(core_.languages(), key)); }

void CListWnd::StartChecked(const QString& folder) {
    // One question covers all completed rows, and a no cancels the whole command, including the
    // rows that were not completed.
    if (AnyRow(true, [](int state) { return state == kTaskCompleted; }) && !Ask("retrans")) {
        return;
    }
    bool selectionStarted = false;
    // True as soon as one row is both checked and selected, which tells StartIds that the
    // parameter panel shows a started task. With rows 0 and 1 checked, selecting 1 gives true and
    // selecting only 2 gives false.
    for (int row = 0; row < list_->RowCount(); ++row) {
        selectionStarted = selectionStarted || (list_->IsChecked(row) && list_->IsRowSelected(row));
    }
    StartIds(folder, RowIds(true), selectionStarted);
}

void CListWnd::StartSelected(const QString& folder) {
    std::vector<int> ids;
    bool asked = false;
    for (int row = 0; row < list_->RowCount(); ++row) {
        if (!list_->IsRowSelected(row)) {
            continue;
        }
        // Rows started this way are checked too, so that PauseChecked and StopChecked reach them.
        if (!list_->IsChecked(row)) {
            list_->SetChecked(row, true);
        }
        const VideoTask* task = TaskOfRow(row);
        // One answer covers every completed row of the command.
        if (task != nullptr && task->state == kTaskCompleted && !asked) {
            // Nothing has started yet, because StartIds runs after the loop; a no therefore starts
            // none of the selected rows.
            if (!Ask("retrans")) {
                return;
            }
            asked = true;
        }
        ids.push_back(list_->Row(row)->data.taskId);
    }
    StartIds(folder, ids, true);
}

void CListWnd::StartIds(const QString& folder, const std::vector<int>& ids, bool selectionStarted) {
    if (ids.empty()) {
        return;
    }
    // The options dialog's deinterlacing and stream-copy choices hold for the tasks it starts.
    for (const int id : ids) {
        // Written before StartTasks so that the tasks start with these settings. An id whose task
        // is gone is passed over.
        if (VideoTask* task = tasks_.FindTask(id)) {
            task->deinterlace = tasks_.Settings().deinterlace ? -1 : 0;
            task->copyStreams = tasks_.Settings().copy_streams;
        }
    }
    tasks_.StartTasks(folder.toStdString(), ids);
    lastFolder_ = folder;
    // An idle timer means that no batch is under way, so a new one begins. Otherwise the tasks
    // join the current batch, each once: starting 4 and 5 during {3, 4} gives {3, 4, 5}.
    if (!progressTimer_.isActive()) {
        batch_.clear();
        progressTimer_.start();
    }
    for (const int id : ids) {
        if (std::find(batch_.begin(), batch_.end(), id) == batch_.end()) {
            batch_.push_back(id);
        }
    }
    // Shows the new states now instead of at the next tick, up to a second later.
    RefreshRows();
    // A running task cannot be edited.
    if (selectionStarted && params_ != nullptr) {
        params_->EnableControls(false);
    }
}

// A paused task still keeps the parameter panel greyed, so redrawing the rows is enough here,
// whereas a stop also needs SyncSelection.
void CListWnd::PauseChecked() {
    tasks_.PauseTasks(RowIds(true));
    RefreshRows();
}

void CListWnd::PauseSelected() {
    tasks_.PauseTasks(RowIds(false));
    RefreshRows();
}

// A stopped task can be edited again: the parameter panel is shown afresh at once.
void CListWnd::StopChecked() {
    tasks_.StopTasks(RowIds(true));
    SyncSelection();
}

void CListWnd::StopSelected() {
    tasks_.StopTasks(RowIds(false));
    SyncSelection();
}

void CListWnd::ShowProperties() {
    int first = -1;
    // Ends at the first selected row: with 2 and 4 selected, first becomes 2. Without a selection
    // it stays -1 and no dialog opens.
    for (int row = 0; row < list_->RowCount() && first < 0; ++row) {
        first = list_->IsRowSelected(row) ? row : -1;
    }
    if (first < 0) {
        return;
    }
    // The dialog gets functions instead of tasks, so each step looks its task up afresh. Moving to
    // another row makes it the only selected one and scrolls it into view. Both functions use this
    // panel, which is fine for a modal dialog that ends within this call.
    PropertyRows rows{[this](int row) -> const VideoTask* { return TaskOfRow(row); },
                      [this](int row) {
                          list_->clearSelection();
                          list_->SetRowSelected(row, true);
                          list_->scrollToItem(list_->Row(row));
                      }};
    CPropertyDlg dialog(core_.languages(), std::move(rows), first, list_->RowCount(), this);
    dialog.exec();
}

void CListWnd::OpenOutput(bool folder) {
    // Takes the same row as the log window, so the focused row wins if several are selected.
    // Without a selection the row is -1, which ends at the null test below.
    const int row = LogRow();
    const VideoTask* task = TaskOfRow(row);
    // A split task's output is its pieces: the first one is played or selected.
    if (task == nullptr || task->state != kTaskCompleted || task->outputFiles.empty()) {
        return;
    }
    const std::string& output = task->outputFiles.front();
    if (folder) {
        OpenFolderAndSelect(output);
    } else {
        // Building the URL from a local path keeps characters such as # and % in a file name from
        // being read as URL syntax.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(output)));
    }
}

void CListWnd::ShowContextMenu(const QPoint& pos) {
    // The list reports the position relative to its viewport, below the header, while the menu
    // needs screen coordinates.
    ShowPopupMenu(this, menu::kTaskList, list_->viewport()->mapToGlobal(pos));
}

}  // namespace vidmill
