// The task list while tasks run: the progress timer, the rows' states and the end of a
// batch (post-conversion action and desktop notification).
#include "BatchNotifier.h"
#include "CItemList.h"
#include "CListWnd.h"
#include "StatusIcons.h"
#include "app/DesktopShell.h"
#include "app/TextFormat.h"
#include "TaskRowTexts.h"
#include "controls/LangText.h"
#include "core/VidmillCore.h"
#include "jobs/VideoManager.h"

namespace vidmill {

namespace {

const QString kDash = QStringLiteral("-");

void SetStatus(CItemRow& item, int state) { item.setIcon(CItemList::kName, StatusIcon(state)); }

}  // namespace

int CListWnd::RefreshRow(int row) {
    CItemRow* item = list_->Row(row);
    const VideoTask* task = TaskOfRow(row);
    if (item == nullptr || task == nullptr) {
        return -1;
    }
    AppendData& shown = item->data;
    const LangMgr& languages = core_.languages();
    const bool stateChanged = shown.shownState != task->state;
    shown.shownState = task->state;
    switch (task->state) {
    case kTaskRunning: {
        const int seconds = TaskSecondsLeft(NowTicks() - task->startTicks, task->progress);
        item->setText(CItemList::kTimeLeft, QString::fromStdString(FormatDuration(seconds)));
        SetStatus(*item, task->state);
        const bool repaint = !shown.progressShown || shown.progress != task->progress;
        shown.progressShown = true;
        shown.progress = task->progress;
        if (repaint) {
            list_->RepaintRow(row);
        }
        return 1;
    }
    case kTaskPaused:
        SetStatus(*item, task->state);
        item->setText(CItemList::kTimeLeft, kDash);
        return 0;
    case kTaskQueued:
        SetStatus(*item, task->state);
        item->setText(CItemList::kTimeLeft, kDash);
        if (!shown.progressShown) {
            // Waiting for a free slot: what the row said about an earlier run is over.
            item->setText(CItemList::kStatus, kDash);
        }
        return 0;
    case kTaskStopped:
        SetStatus(*item, task->state);
        if (!ShowIdleReason(row, *task)) {
            item->setText(CItemList::kStatus, LangText(languages, "stop"));
        }
        item->setText(CItemList::kTimeLeft, kDash);
        shown.progressShown = false;
        return 0;
    case kTaskCompleted:
    case kTaskFailed:
        // Once per run: the user may check the row again afterwards.
        if (shown.progressShown || stateChanged) {
            list_->SetChecked(row, false);
            SetStatus(*item, task->state);
            item->setText(CItemList::kTimeLeft, kDash);
            item->setText(CItemList::kStatus, EndStatusText(languages, *task));
            shown.progressShown = false;
        }
        ShowIdleReason(row, *task);
        return 0;
    case kTaskReady:
        if (!ShowIdleReason(row, *task)) {
            item->setText(CItemList::kStatus, kDash);
        }
        return 0;
    default:
        return -1;
    }
}

void CListWnd::RefreshRows() {
    list_->SuspendDrawing();
    for (int row = 0; row < list_->RowCount(); ++row) {
        RefreshRow(row);
    }
    list_->ResumeDrawing();
}

void CListWnd::OnProgressTimer() {
    // Comes before the loop, so that the rows are read after the poll and not one tick late.
    tasks_.PollProgress();
    bool running = false;
    list_->SuspendDrawing();
    for (int row = 0; row < list_->RowCount(); ++row) {
        // RefreshRow stands left of the || so that it is called for each row. The other way round,
        // the first running row would stop the refresh of the rows below it.
        running = RefreshRow(row) == 1 || running;
    }
    list_->ResumeDrawing();
    // A selected task that ended can be edited: show the panel afresh.
    if (panelGreyed_ && !SelectionBusy()) {
        // With no busy task selected, SyncSelection clears panelGreyed_, so later ticks do not
        // come here again.
        SyncSelection();
    }
    // Paused and queued tasks do not count as running, so the timer also stops when only those are
    // left. It is stopped before EndBatch because OnJobEnded tests isActive() and must not start a
    // second end from within the first.
    if (!running) {
        progressTimer_.stop();
        EndBatch();
    }
}

bool CListWnd::SelectionBusy() const {
    for (int row = 0; row < list_->RowCount(); ++row) {
        const VideoTask* task = list_->IsRowSelected(row) ? TaskOfRow(row) : nullptr;
        if (task != nullptr && (task->state == kTaskRunning || task->state == kTaskPaused)) {
            return true;
        }
    }
    return false;
}

void CListWnd::OnJobEnded() {
    // Outside a batch the tick has already ended it; ending it twice would repeat the
    // notification and the action after it.
    if (progressTimer_.isActive()) {
        OnProgressTimer();
    }
}

// Counts the batch's results and announces them once nothing in it is paused or queued. With one
// task completed, one failed and one paused, nothing is announced and batch_ is kept; when the
// third completes, the next call reports 2 and 1.
void CListWnd::EndBatch() {
    int completed = 0;
    int failed = 0;
    bool waiting = false;
    for (const int id : batch_) {
        const VideoTask* task = tasks_.FindTask(id);
        // A task removed from the manager since the batch began counts neither as a result nor as
        // waiting.
        if (task == nullptr) {
            continue;
        }
        completed += task->state == kTaskCompleted ? 1 : 0;
        failed += task->state == kTaskFailed ? 1 : 0;
        waiting = waiting || task->state == kTaskPaused || task->state == kTaskQueued;
    }
    QWidget* frame = window();
    const bool unseen = !frame->isVisible() || frame->isMinimized() || !frame->isActiveWindow();
    if (!waiting && completed + failed > 0 && unseen && notifier_ != nullptr) {
        const LangMgr& languages = core_.languages();
        // The first arg() fills the lowest-numbered placeholder and the second the next one, so a
        // translation may put the two counts in either order.
        notifier_->Notify(LangText(languages, "notify_batch_done"),
                          LangText(languages, "notify_batch_counts").arg(completed).arg(failed));
    }
    if (!waiting) {
        batch_.clear();
    }
    // The action after conversion depends on the manager's tasks as a whole, not just on this
    // batch.
    if (!tasks_.AllIdleOrComplete()) {
        return;
    }
    switch (core_.settings().action_completed) {
    case 1:
        emit closeProgramRequested();
        break;
    case 2:
        ShutdownComputer();
        break;
    default:
        break;
    }
}

}  // namespace vidmill
