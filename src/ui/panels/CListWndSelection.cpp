// The task list's selection: the panels that follow it, parameter and profile changes
// for the selected tasks, and sorting.
#include "CItemList.h"
#include "CListWnd.h"
#include "CParamWnd.h"
#include "CPlayerWnd.h"
#include "catalogue/Parameters.h"
#include "controls/LangText.h"
#include "core/VidmillCore.h"
#include "frame/FrameEvents.h"
#include "jobs/VideoManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>

namespace vidmill {

void CListWnd::OnItemChanged(int row) {
    CItemRow* item = list_->Row(row);
    if (item == nullptr) {
        return;
    }
    const bool checked = item->checkState(CItemList::kName) == Qt::Checked;
    if (checked == item->data.checked) {
        return;
    }
    item->data.checked = checked;
    tasks_.NoteChange();
    // A checked row is a selected row; unchecking drops it from the selection.
    list_->SetRowSelected(row, checked);
    QCoreApplication::postEvent(window(), new FrameMessage(msg::kListCheck, row, checked ? 1 : 0));
}

// Reports each changed row to the frame at once, but leaves the panels to the timer. Starting a
// running timer restarts it, so a burst of changes leads to one SyncSelection. The posted events
// belong to Qt's queue, which deletes them, so they must come from new.
void CListWnd::OnSelectionChanged(const std::vector<int>& selected, const std::vector<int>& deselected) {
    for (const int row : deselected) {
        QCoreApplication::postEvent(window(), new FrameMessage(msg::kListSelect, row, 0));
    }
    for (const int row : selected) {
        QCoreApplication::postEvent(window(), new FrameMessage(msg::kListSelect, row, 1));
    }
    if (!selected.empty() || !deselected.empty()) {
        selectionTimer_.start();
    }
}

void CListWnd::OnSelectionTimer() {
    // While the mouse drags a selection, the other panels wait for its end.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
        // The timer is not stopped on this path, so that a later tick can try again.
        return;
    }
    selectionTimer_.stop();
    SyncSelection();
}

// Decides what the parameter panel and the player show. The loop ends at the first running or
// paused task: with tasks 3 (ready), 7 (running) and 9 (ready) selected, ids is {3} and busyId is
// 7, so task 3 is shown with its controls off.
void CListWnd::SyncSelection() {
    std::vector<int> ids;
    int busyId = -1;
    for (int row = 0; row < list_->RowCount() && busyId < 0; ++row) {
        if (!list_->IsRowSelected(row)) {
            continue;
        }
        const VideoTask* task = TaskOfRow(row);
        if (task != nullptr && (task->state == kTaskRunning || task->state == kTaskPaused)) {
            busyId = task->id;
        } else {
            // The id comes from the row, since the task may be gone; ShowTasks drops ids the
            // manager does not know.
            ids.push_back(list_->Row(row)->data.taskId);
        }
    }
    if (params_ != nullptr) {
        if (!ids.empty() || busyId >= 0) {
            // A running or paused task cannot be edited; alone, it is shown as it converts.
            params_->ShowTasks(ids.empty() ? std::vector<int>{busyId} : ids);
            // Has to follow ShowTasks, which switches the controls on again through
            // RefreshControls.
            if (busyId >= 0) {
                params_->EnableControls(false);
            }
            panelGreyed_ = busyId >= 0;
        } else {
            params_->SetFileName(QString());
            params_->ShowTasks({});
            panelGreyed_ = false;
        }
    }
    const VideoTask* current = TaskOfRow(LogRow());
    if (player_ != nullptr) {
        player_->SetCurrentTask(current == nullptr ? -1 : current->id);
    }
    // ShowTasks leaves the file name alone when it has tasks to show, so it is set here, from the
    // task of LogRow() even when several are selected.
    if (params_ != nullptr && current != nullptr) {
        params_->SetFileName(QString::fromStdString(current->name));
    }
    RefreshRows();
}

void CListWnd::ApplyParameterText(const std::string& key, const std::string& text) {
    for (int row = list_->RowCount() - 1; row >= 0; --row) {
        VideoTask* task = list_->IsRowSelected(row) ? TaskOfRow(row) : nullptr;
        if (task != nullptr) {
            SetParameterByKey(task->profile, key, text);
            WriteOutputSize(row, *task);
        }
    }
    tasks_.NoteChange();
}

void CListWnd::ApplyParameterIndex(const std::string& key, int index) {
    for (int row = list_->RowCount() - 1; row >= 0; --row) {
        VideoTask* task = list_->IsRowSelected(row) ? TaskOfRow(row) : nullptr;
        if (task != nullptr) {
            SetListParameterByIndex(task->profile, key, index);
            WriteOutputSize(row, *task);
        }
    }
    tasks_.NoteChange();
}

void CListWnd::ApplyProfile(const ConvertSetting& profile) {
    for (int row = 0; row < list_->RowCount(); ++row) {
        VideoTask* task = list_->IsRowSelected(row) ? TaskOfRow(row) : nullptr;
        if (task == nullptr || task->state == kTaskRunning || task->state == kTaskPaused) {
            continue;
        }
        task->profile = profile;
        WriteOutputSize(row, *task);
        list_->Row(row)->setText(CItemList::kProfile, QString::fromStdString(DisplayText(core_.languages(), profile.name)));
    }
    tasks_.NoteChange();
    SyncSelection();
}

void CListWnd::SortByColumn(int column) {
    if (column < 0 || column >= CItemList::kColumnCount) {
        return;
    }
    // The same column again turns the order round, another column starts ascending: column 2
    // clicked three times after column 0 gives ascending, descending, ascending. The test needs
    // the old sortColumn_, so that is overwritten only afterwards.
    sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn_ = column;
    list_->sortItems(column, sortOrder_);
    list_->header()->setSortIndicatorShown(true);
    list_->header()->setSortIndicator(column, sortOrder_);
    // The task manager schedules in the order the user sees.
    std::vector<int> ids;
    // Read after sortItems, when the rows already stand in their new order.
    for (int row = 0; row < list_->RowCount(); ++row) {
        ids.push_back(list_->Row(row)->data.taskId);
    }
    tasks_.ReorderTasks(ids);
}

}  // namespace vidmill
