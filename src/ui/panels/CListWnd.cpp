/*
 * Builds the task list panel and keeps its rows and the task manager's tasks in step. A row holds
 * only a task id; TaskOfRow looks the task up each time it is needed. Paths enter through
 * AddPaths, whose probed sources become tasks in AddFileRow and then rows in MakeTaskRow and
 * AddTaskRow. The constructor connects the list's signals, both timers and the job-end notice to
 * their handlers, and the destructor cuts the notices before the last save. Removal takes the row
 * first, then its task, and ends in SyncSelection.
 */
#include "CListWnd.h"

#include "AddingFiles.h"
#include "CItemList.h"
#include "PanelFrame.h"
#include "PanelTemplates.h"
#include "StatusIcons.h"
#include "TaskListKeeper.h"
#include "TaskRowTexts.h"
#include "controls/BrowseForFolder.h"
#include "controls/LangText.h"
#include "core/VidmillCore.h"
#include "dialogs/ErrorEntries.h"
#include "frame/FrameEvents.h"
#include "jobs/PrepareJob.h"
#include "jobs/SourceChecks.h"
#include "jobs/VideoManager.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <array>

namespace vidmill {

namespace {

// A key's position is the column its title goes to, so the order must follow the column numbers of
// CItemList. Too many keys do not compile; too few would leave null pointers at the end for
// ApplyLanguage to pass on.
constexpr std::array<const char*, CItemList::kColumnCount> kColumnKeys = {
    "filename", "length", "distype", "output_size", "status", "timeleft", "filepath"};

}  // namespace

CListWnd::CListWnd(VidmillCore& core, CVideoManager& tasks, QWidget* parent)
    : CResizableDialog(panel::kTaskListSize, parent), core_(core), tasks_(tasks), list_(new CItemList(this)) {
    setObjectName(QStringLiteral("TaskListPanel"));
    setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(this);
    // The list does not cover the top pixel, so what paintEvent draws there stays visible.
    layout->setContentsMargins(0, 1, 0, 0);
    layout->addWidget(list_);
    list_->setFrameShape(QFrame::NoFrame);

    // Only the interval is set here; StartIds starts the timer when a batch begins.
    progressTimer_.setInterval(kProgressTimerMs);
    connect(&progressTimer_, &QTimer::timeout, this, &CListWnd::OnProgressTimer);
    // A job that ends is seen at once, on this thread, so that its slot is filled
    // without waiting for the next tick; the list may be gone by the time it arrives.
    tasks_.SetJobEndNotice([list = QPointer<CListWnd>(this)] {
        // The call is posted to the application object, which outlives the panel. The QPointer is
        // tested only when the queued function runs on the window thread, so the panel cannot be
        // deleted between the test and the call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [list] {
                if (list) {
                    list->OnJobEnded();
                }
            },
            Qt::QueuedConnection);
    });
    selectionTimer_.setInterval(kSelectionTimerMs);
    connect(&selectionTimer_, &QTimer::timeout, this, &CListWnd::OnSelectionTimer);

    // Text and icon writes raise itemChanged too, so columns other than the one with the check box
    // are dropped. An icon written to the name column still gets through: a call does not prove
    // that the check changed.
    connect(list_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) {
                if (column == CItemList::kName) {
                    OnItemChanged(list_->RowOf(item));
                }
            });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // The selection model reports cells, not rows. Counting column 0 alone gives each
                // row once: rows 2 and 4 selected across seven columns arrive as 14 indexes, and
                // the list becomes {2, 4}.
                std::vector<int> on;
                std::vector<int> off;
                for (const QModelIndex& index : selected.indexes()) {
                    if (index.column() == 0) {
                        on.push_back(index.row());
                    }
                }
                for (const QModelIndex& index : deselected.indexes()) {
                    if (index.column() == 0) {
                        off.push_back(index.row());
                    }
                }
                OnSelectionChanged(on, off);
            });
    connect(list_, &CItemList::deletePressed, this, &CListWnd::RemoveSelected);
    connect(list_, &CItemList::filesDropped, this, [this](const QStringList& paths) { AddPaths(paths); });
    connect(list_, &CItemList::headerClicked, this, &CListWnd::SortByColumn);
    connect(list_, &QWidget::customContextMenuRequested, this, &CListWnd::ShowContextMenu);
    // The texts are looked up at each question, so they follow a change of language. Closing the
    // box without an answer counts as no.
    question_ = [this](const QString& text) {
        return QMessageBox::question(window(), LangText(core_.languages(), "product_name"), text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    ApplyLanguage();
}

// The rows go with the panel; their tasks stay with the task manager, which the frame
// empties itself.
CListWnd::~CListWnd() {
    // The source checks and both notices hold callbacks into this panel or its keeper, so they are
    // dropped before the members go. The task manager is only referenced here, and a notice left
    // in it would call a deleted object.
    sourceChecks_.reset();
    tasks_.SetJobEndNotice({});
    tasks_.SetChangeNotice({});
    // Null unless KeepTaskList was called; without a task file nothing is saved.
    if (keeper_ != nullptr) {
        // Tasks still running are saved as such: the next start shows them interrupted.
        keeper_->SaveNow(true);
    }
}

void CListWnd::SetPanels(CParamWnd* params, CPlayerWnd* player) {
    params_ = params;
    player_ = player;
}

// Null when there is no such row and when the manager has no task with the row's id. The pointer
// belongs to the manager and must not be kept past a removal.
VideoTask* CListWnd::TaskOfRow(int row) const {
    const CItemRow* item = list_->Row(row);
    return item == nullptr ? nullptr : tasks_.FindTask(item->data.taskId);
}

void CListWnd::ApplyLanguage() {
    const LangMgr& languages = core_.languages();
    QStringList titles;
    for (const char* key : kColumnKeys) {
        titles << LangText(languages, key);
    }
    list_->SetColumnTitles(titles);
    for (int row = 0; row < list_->RowCount(); ++row) {
        const VideoTask* task = TaskOfRow(row);
        if (task == nullptr) {
            continue;
        }
        CItemRow* item = list_->Row(row);
        item->setText(CItemList::kProfile, QString::fromStdString(DisplayText(languages, task->profile.name)));
        // A completed row that still shows its progress keeps it; only an end text already on
        // display is translated again.
        if (task->state == kTaskFailed || (task->state == kTaskCompleted && !item->data.progressShown)) {
            item->setText(CItemList::kStatus, EndStatusText(languages, *task));
        }
        // Comes after the end status on purpose: for a failed task whose source is gone, the text
        // about the source is the one that stays.
        if (task->state != kTaskRunning) {
            ShowIdleReason(row, *task);
        }
    }
}

void CListWnd::AddFiles() {
    const QString filter = LangText(core_.languages(), "file_all") + QStringLiteral(" (*)");
    const QStringList files = QFileDialog::getOpenFileNames(window(), QString(), QString(), filter);
    if (!files.isEmpty()) {
        AddPaths(files);
    }
}

void CListWnd::AddFolder() {
    const QString folder = BrowseForFolder(window(), core_.languages());
    if (!folder.isEmpty()) {
        AddPaths({folder});
    }
}

// Run keeps the window answering, so a drop can call this again while the outer call is still at
// work. The inner call returns 0 and the outer one counts its rows: 2 files plus 3 dropped
// meanwhile make 5 if all give tasks.
int CListWnd::AddPaths(const QStringList& paths) {
    if (adding_ != nullptr) {
        // Files handed over while others are being added come after them.
        adding_->Add(paths);
        return 0;
    }
    const LangMgr& languages = core_.languages();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // AddFileRow gets each new row selected, so clearing first leaves the selection on the added
    // rows.
    list_->clearSelection();
    QList<ErrorEntry> failures;
    int added = 0;
    AddingFiles adding(languages, window(), [&](ProbedSource source) {
        // Copied before the source is moved away, because a failure is listed with its path.
        const QString path = QString::fromStdString(source.path);
        QString reason;
        if (AddFileRow(std::move(source), &reason)) {
            ++added;
        } else {
            AddErrorEntry(reason, path, failures);
        }
    });
    adding.Add(paths);
    {
        // The pointer refers to a local object. The rollback sets it back to null at the end of
        // the block, even if Run throws, so no later call finds it dangling.
        const QScopedValueRollback running(adding_, &adding);
        adding.Run();
    }
    QGuiApplication::restoreOverrideCursor();
    ShowErrorList(failures, languages, window());
    return added;
}

bool CListWnd::AddFileRow(ProbedSource source, QString* reason) {
    // "/videos/clip.mp4" has its last slash at 7 and gives "clip.mp4". "/videos/" ends in its
    // slash and a bare "clip.mp4" has none; both are refused with the reason left empty.
    const size_t slash = source.path.rfind('/');
    if (slash == std::string::npos || slash + 1 == source.path.size()) {
        return false;
    }
    const std::string name = source.path.substr(slash + 1);
    std::string why;
    const int id = tasks_.AddConvertibleTask(name, std::move(source), core_.currentProfile(), &why);
    VideoTask* task = tasks_.FindTask(id);
    if (task == nullptr) {
        if (reason != nullptr) {
            *reason = QString::fromStdString(why);
        }
        return false;
    }
    // Looks at the rows already there. While a checked one runs, waits or is paused, the new row
    // is only selected, so that it does not join the checked work; otherwise it is checked, which
    // selects it as well.
    const bool busy = AnyRow(true, [](int state) {
        return state == kTaskRunning || state == kTaskPaused || state == kTaskQueued;
    });
    AddTaskRow(*task, !busy, true);
    if (busy) {
        list_->SetRowSelected(list_->RowCount() - 1, true);
    }
    return true;
}

// The caller owns the row until it adds it to the list. Filling it before that raises no
// itemChanged signals.
CItemRow* CListWnd::MakeTaskRow(const VideoTask& task, bool checked) {
    const QString path = QString::fromStdString(task.path);
    auto* item = new CItemRow;
    // Counts the rows made and is not the row's position; the task id is what ties the row to its
    // task.
    item->data.rowIndex = nextRowIndex_++;
    item->data.taskId = task.id;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->data.checked = checked;
    item->setCheckState(CItemList::kName, checked ? Qt::Checked : Qt::Unchecked);
    item->setText(CItemList::kName, QString::fromStdString(task.name));
    item->setIcon(CItemList::kName, StatusIcon(task.state));
    item->setText(CItemList::kLength, QString::fromStdString(task.durationText));
    item->setText(CItemList::kProfile, QString::fromStdString(DisplayText(core_.languages(), task.profile.name)));
    // A stream that the task would copy counts with its own bit rate.
    item->setText(CItemList::kOutputSize, OutputSizeText(EstimateTaskOutputSize(task, tasks_.Settings().copy_streams)));
    item->setText(CItemList::kStatus, QStringLiteral("-"));
    item->setText(CItemList::kTimeLeft, QStringLiteral("-"));
    item->setText(CItemList::kPath, path);
    item->setToolTip(CItemList::kName, QString::fromStdString(task.name));
    item->setToolTip(CItemList::kPath, path);
    for (int column = 0; column < CItemList::kPath; ++column) {
        item->setTextAlignment(column, Qt::AlignCenter);
    }
    return item;
}

void CListWnd::AddTaskRow(const VideoTask& task, bool checked, bool selectChecked) {
    // Checked before it is in the list, the row is not selected by its check.
    list_->addTopLevelItem(MakeTaskRow(task, checked && !selectChecked));
    // Checked only once it is in the list, so that the change reaches OnItemChanged like a click
    // by the user.
    if (checked && selectChecked) {
        list_->SetChecked(list_->RowCount() - 1, true);
    }
}

// The row must exist, as its item is used without a null test.
void CListWnd::WriteOutputSize(int row, const VideoTask& task) {
    // Without "-s" the output takes the size the source is shown at; a stream that the
    // task would copy counts with its own bit rate.
    const std::int64_t bytes = EstimateTaskOutputSize(task, tasks_.Settings().copy_streams);
    list_->Row(row)->setText(CItemList::kOutputSize, OutputSizeText(bytes));
}

void CListWnd::RemoveSelected() {
    list_->SuspendDrawing();
    // Runs from the bottom so that a removal does not shift rows still to be visited: with rows 1
    // and 3 selected, 3 goes first and 1 keeps its number.
    for (int row = list_->RowCount() - 1; row >= 0; --row) {
        if (!list_->IsRowSelected(row)) {
            continue;
        }
        const int id = list_->Row(row)->data.taskId;
        // Taking the item hands over its ownership, hence the delete. The id was copied before,
        // and the row goes ahead of the task so that no row is left pointing to a removed task.
        delete list_->takeTopLevelItem(row);
        tasks_.RemoveTask(id);
    }
    list_->ResumeDrawing();
    SyncSelection();
}

void CListWnd::RemoveAll() {
    list_->clear();
    tasks_.RemoveAllTasks();
    SyncSelection();
}

void CListWnd::CheckAll(bool checked) {
    for (int row = 0; row < list_->RowCount(); ++row) {
        list_->SetChecked(row, checked);
    }
}

void CListWnd::SelectAll() {
    list_->selectAll();
    // With the focus on the list, the next key press, such as delete, goes to the selected rows.
    list_->setFocus();
}

void CListWnd::AppendTaskText(int jobId, const QString& text) { tasks_.AppendTaskText(jobId, text.toStdString()); }

// The total can exceed the other two together: of 5 rows with 1 running and 2 completed, the
// remaining 2 are in some other state.
TaskCounts CListWnd::Counts() const {
    TaskCounts counts;
    counts.total = list_->RowCount();
    for (const auto& task : tasks_.tasks()) {
        counts.running += task->state == kTaskRunning ? 1 : 0;
        counts.completed += task->state == kTaskCompleted ? 1 : 0;
    }
    return counts;
}

int CListWnd::LogRow() const {
    const QTreeWidgetItem* current = list_->currentItem();
    // The current row can be unselected, for instance after a Ctrl+click took it out of the
    // selection, so being current is not enough.
    if (current != nullptr && current->isSelected()) {
        return list_->RowOf(current);
    }
    for (int row = 0; row < list_->RowCount(); ++row) {
        if (list_->IsRowSelected(row)) {
            return row;
        }
    }
    return -1;
}

QString CListWnd::LogText(int row) const {
    const VideoTask* task = TaskOfRow(row);
    return task == nullptr ? QString() : QString::fromStdString(task->log);
}

void CListWnd::paintEvent(QPaintEvent*) { PaintPanelEdges(this, true, false); }

}  // namespace vidmill
