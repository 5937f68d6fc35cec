/*
 * Drives the task list panel, mostly inside a real main frame, and checks its rows, its task
 * manager and the neighbouring panels after each action. Tests add short generated clips, then
 * either write task states by hand to reach a case quickly or run real conversions and wait on the
 * event loop until the progress timer stops. Rows and tasks are two lists joined by the task id in
 * the row, and several checks compare their order. Recorders stand in for the desktop and the
 * notifier. The task limit, the desktop shell and the URL handler are shared by the whole process,
 * so tests that change them put them back.
 */
#include "GenerateClip.h"
#include "HeldPipe.h"
#include "MediaProbe.h"
#include "TaskListSupport.h"
#include "app/DesktopShell.h"
#include "app/ProcessFlags.h"
#include "catalogue/Catalogue.h"
#include "frame/CommandIds.h"
#include "jobs/VideoManager.h"
#include "panels/BatchNotifier.h"
#include "panels/CItemList.h"
#include "panels/CListWnd.h"
#include "panels/CMainWnd.h"
#include "panels/CParamWnd.h"
#include "panels/CPlayerWnd.h"
#include "controls/VolumeSpin.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <fstream>

namespace vidmill {

namespace {

// Records the notifications instead of showing them.
class RecordingNotifier : public BatchNotifier {
public:
    // Title and text are joined with a bar, so that one string comparison checks both, and the
    // length of the list shows how often a notice was given.
    bool Notify(const QString& title, const QString& text) override {
        shown << title + QLatin1Char('|') + text;
        return true;
    }
    QStringList shown;
};

// Stands in for the desktop: counts the requests to power off.
struct RecordingShell : IDesktopShell {
    // Keeps the path instead of opening a folder window, so that a test can see which file would
    // have been selected.
    bool OpenFolderAndSelect(const std::string& path) override {
        selected.push_back(path);
        return true;
    }
    std::vector<std::string> selected;
    int ShutdownComputer() override {
        ++shutdowns;
        return 0;
    }
    int shutdowns = 0;
};

// The id kept in the row finds the task. The result is -1 when the manager no longer has that
// task, while the row itself must exist.
int StateOfRow(CListWnd& list, int row) {
    const VideoTask* task = list.Tasks().FindTask(list.List()->Row(row)->data.taskId);
    return task == nullptr ? -1 : task->state;
}

// Writes the field and nothing else: no job starts or stops, and the row's texts are not refreshed
// here. Tests that leave a queued, running or paused state this way set it back to kTaskReady
// before their fixture goes, because no job stands behind it.
void SetState(CListWnd& list, int row, int state) {
    list.Tasks().FindTask(list.List()->Row(row)->data.taskId)->state = state;
}

// The texts run from the top row down, so the result shows the order on screen as well as the
// contents.
QStringList Column(CListWnd& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.List()->RowCount(); ++row) {
        texts << list.List()->Row(row)->text(column);
    }
    return texts;
}

// Names in the manager's order. Comparing them with the name column shows that rows and tasks are
// still in step.
QStringList TaskNames(CListWnd& list) {
    QStringList names;
    for (const auto& task : list.Tasks().tasks()) {
        names << QString::fromStdString(task->name);
    }
    return names;
}

// Rows a, b and c, with a and c selected.
void AddThreeSelectingOuter(test::TaskListFixture& fixture, CListWnd& list) {
    // Adding selects the new rows by itself, so the selection has to be cleared before the two
    // outer rows are chosen.
    list.AddPaths(fixture.MakeClips({"a.mp4", "b.mp4", "c.mp4"}));
    list.List()->clearSelection();
    list.List()->SetRowSelected(0, true);
    list.List()->SetRowSelected(2, true);
}

// Closes the modal dialog that shows up next, keeping the texts of its table.
class ModalCloser : public QObject {
public:
    // Must be created before the call that opens the dialog. That call does not return while the
    // dialog is up, but the dialog's own event loop keeps this timer running. A tick that finds no
    // modal window does nothing and leaves the work to the next one.
    explicit ModalCloser(int intervalMs = 50) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // A dialog without a table is closed and counted as well; it just leaves no texts.
                if (auto* table = modal->findChild<QTableWidget*>()) {
                    for (int row = 0; row < table->rowCount(); ++row) {
                        texts << table->item(row, 0)->text() + QLatin1Char('|') + table->item(row, 1)->text();
                    }
                }
                modal->close();
                ++closed;
            }
        });
        timer_.start(intervalMs);
    }
    QStringList texts;
    int closed = 0;

private:
    QTimer timer_;
};

// Calls the action once, on the window thread, when the adding's progress dialog is on
// screen while a probe waits on the pipe with the rows before it in the list.
class StalledProbeWatch : public QObject {
public:
    // The timer ticks inside the event loop that runs while files are being added, so the watch
    // has to exist before AddPaths is called. It holds references to the list and the pipe, which
    // must outlive it. The row count makes sure that the files before the stalled one are already
    // listed.
    StalledProbeWatch(CListWnd& list, const test::HeldPipe& pipe, int rowsBefore,
                      std::function<void(QProgressDialog&)> action) {
        connect(&timer_, &QTimer::timeout, this, [&list, &pipe, rowsBefore, action, this] {
            auto* dialog = list.window()->findChild<QProgressDialog*>();
            if (!seen && dialog != nullptr && dialog->isVisible() && pipe.ReaderArrived() &&
                list.List()->RowCount() == rowsBefore) {
                // Set before the action runs, because the action may turn the event loop and let
                // another tick in, which would run it a second time.
                seen = true;
                // Read before the action, which may finish or cancel the adding and take the
                // dialog with it.
                label = dialog->labelText();
                action(*dialog);
            }
        });
        timer_.start(20);
    }
    bool seen = false;
    QString label;

private:
    QTimer timer_;
};

}  // namespace

class TaskListTest : public QObject {
    Q_OBJECT
private slots:
    void columnsAndRowTexts();
    void rowsKeepTheOrderGivenAndFoldersAreExpanded();
    void unreadableFilesAreListedTogether();
    void probingWaitsOffTheWindowThread();
    void cancelDoesNotWaitForAStalledProbe();
    void outputSizeEstimate_data();
    void outputSizeEstimate();
    void addingWhileTasksRunSelectsInsteadOfChecking();
    void commandEnabling_data();
    void commandEnabling();
    void outputCommandsOpenTheFirstPieceOfASplitTask();
    void retransAnsweredNoStartsNothing();
    void wholeConversionShowsProgressAndEndsOnce();
    void theDeinterlacingAndCopyChoicesReachTheStartedJobs();
    void aBatchRunsToItsEndWithoutWaitingForTheTimer();
    void aSourceThatEndsEarlyCompletesWithItsWarningInTheStatus();
    void postActionRunsOnlyWhenEverythingCompleted_data();
    void postActionRunsOnlyWhenEverythingCompleted();
    void sortingReordersTheSchedule();
    void selectionDrivesTheOtherPanels();
    void aLargeSelectionMadeRowByRowKeepsEveryRow();
    void chooserAppliesTheProfileToTheSelection();
    void removingRowsRemovesTasks();
    void timeLeftAtZeroProgressIsLarge();
};

// Adds one clip to an idle list and compares the column widths, the titles and the row's texts.
// The size is checked only for its unit here; outputSizeEstimate checks the figures.
void TaskListTest::columnsAndRowTexts() {
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    const QStringList clips = fixture.MakeClips({"clip.mp4"});
    QCOMPARE(list.AddPaths(clips), 1);
    CItemList* items = list.List();
    // The columns have their widths, widened where a title would not fit.
    const int widths[] = {135, 72, 90, 90, 90, 80};
    // The wider of the two wins: a title that needs 95 pixels in the 72 pixel column makes it 95,
    // and one that needs 60 leaves it at 72. The title's need depends on the font, so it is asked
    // from the header.
    for (int column = 0; column < 6; ++column) {
        const int title = items->header()->sectionSizeHint(column);
        QCOMPARE(items->columnWidth(column), std::max(widths[column], title));
    }
    QCOMPARE(items->headerItem()->text(CItemList::kName), QStringLiteral("File Name"));
    QCOMPARE(items->headerItem()->text(CItemList::kPath), QStringLiteral("Source Path"));
    CItemRow* row = items->Row(0);
    QCOMPARE(row->text(CItemList::kName), QStringLiteral("clip.mp4"));
    QCOMPARE(row->text(CItemList::kLength), QStringLiteral("00:00:01"));
    QCOMPARE(row->text(CItemList::kProfile), QStringLiteral("DivX Movie"));
    QVERIFY(row->text(CItemList::kOutputSize).endsWith(QStringLiteral(" K")));
    QCOMPARE(row->text(CItemList::kStatus), QStringLiteral("-"));
    QCOMPARE(row->text(CItemList::kPath), clips[0]);
    QCOMPARE(row->textAlignment(CItemList::kStatus), int(Qt::AlignCenter));
    QVERIFY(!row->icon(CItemList::kName).isNull());
    // Nothing runs: a new row is checked, and a checked row is selected.
    QVERIFY(items->IsChecked(0));
    QVERIFY(items->IsRowSelected(0));
}

// Drops two loose files and a folder on the list in one go and checks where their rows end up. The
// clips lie two levels below the dropped folder, so finding them needs a search through
// sub-folders.
void TaskListTest::rowsKeepTheOrderGivenAndFoldersAreExpanded() {
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    const QStringList nested = fixture.MakeClips({"n2.mp4", "n1.mp4"}, "clips/sub/deeper");
    const QStringList loose = fixture.MakeClips({"z.mp4", "a.mp4"}, "loose");
    // A dropped folder brings every clip under it; dropped files keep their order.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(loose[0]), QUrl::fromLocalFile(loose[1]),
                  QUrl::fromLocalFile(QString::fromStdString((fixture.folder().dir() / "clips").string()))});
    // The events go to the viewport, which is where an item view receives its drags. The enter
    // event comes before the drop, as in a real drag, and must be accepted.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.List()->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.List()->viewport(), &drop);
    // Given as z, then a, so a list sorted by name would fail here.
    QCOMPARE(Column(list, CItemList::kName).mid(0, 2), (QStringList{"z.mp4", "a.mp4"}));
    QCOMPARE(list.List()->RowCount(), 4);
    QStringList inFolder = Column(list, CItemList::kName).mid(2);
    // The order within an expanded folder is left open, so the names are sorted before they are
    // compared.
    inFolder.sort();
    QCOMPARE(inFolder, (QStringList{"n1.mp4", "n2.mp4"}));
    QCOMPARE(TaskNames(list), Column(list, CItemList::kName));
}

// One good clip between two bad files must still get its row, and the two failures must share one
// dialog instead of opening one each.
void TaskListTest::unreadableFilesAreListedTogether() {
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    const QStringList clips = fixture.MakeClips({"good.mp4"});
    const QString text = QString::fromStdString((fixture.folder().dir() / "notes.txt").string());
    test::WriteFileBytes((fixture.folder().dir() / "notes.txt").string(), "not a video");
    const QString missing = QString::fromStdString((fixture.folder().dir() / "gone.mp4").string());
    // Has to exist before AddPaths, which does not return until the dialog with the unreadable
    // files is closed.
    ModalCloser closer;
    // The result counts the rows added, here 1, and not the 3 paths given.
    QCOMPARE(list.AddPaths({text, clips[0], missing}), 1);
    QCOMPARE(closer.closed, 1);
    // One row per file, in the order given: the path, then the reason.
    QCOMPARE(closer.texts, (QStringList{text + QStringLiteral("|Invalid data found when processing input"),
                                        missing + QStringLiteral("|No such file or directory")}));
    QCOMPARE(Column(list, CItemList::kName), QStringList{"good.mp4"});
}

// A file whose probe waits (a stalled share, here a pipe) holds neither the window nor
// the order: the window keeps answering, files handed over meanwhile come last, and the
// rows come in the order given once the file has been read.
void TaskListTest::probingWaitsOffTheWindowThread() {
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    const QStringList clips = fixture.MakeClips({"a.mp4", "c.mp4", "d.mp4"});
    const std::filesystem::path folder = fixture.folder().dir() / "clips";
    // Whoever opens this path waits for data until the pipe is released, which holds the probe of
    // b.ts for as long as the test needs.
    test::HeldPipe pipe(folder / "b.ts", test::StreamClipBytes(folder / "stream.ts"));
    // Waits for one row: a.mp4 is listed, b.ts is being probed and c.mp4 has not had its turn.
    StalledProbeWatch watch(list, pipe, 1, [&](QProgressDialog&) {
        // Handed over in the middle of the running AddPaths call. The file must join the end of
        // that adding, after c.mp4, and must not slip in at the current position.
        list.AddFiles(QStringList{clips[2]});
        pipe.Release();
    });
    // The count is 4 for three given paths, because d.mp4 was added within the same call.
    QCOMPARE(list.AddPaths({clips[0], QString::fromStdString(pipe.path().string()), clips[1]}), 4);
    QVERIFY(watch.seen);
    // The pipe gives up waiting after a time. That it did not shows that the window thread was
    // free to run the action and release it.
    QVERIFY(!pipe.TimedOut());
    QCOMPARE(watch.label, QStringLiteral("Adding files...\nb.ts"));
    QCOMPARE(Column(list, CItemList::kName), (QStringList{"a.mp4", "b.ts", "c.mp4", "d.mp4"}));
    QCOMPARE(TaskNames(list), Column(list, CItemList::kName));
    QVERIFY(!list.window()->findChild<QProgressDialog*>());
}

// Cancel while a probe waits on its file: the adding ends at once with the rows it had,
// and the probe's late result is dropped.
void TaskListTest::cancelDoesNotWaitForAStalledProbe() {
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    const QStringList clips = fixture.MakeClips({"a.mp4", "c.mp4"});
    const std::filesystem::path folder = fixture.folder().dir() / "clips";
    test::HeldPipe pipe(folder / "b.ts", test::StreamClipBytes(folder / "stream.ts"));
    // The progress dialog's one push button is Cancel, so a click on it is what a user would do.
    StalledProbeWatch watch(list, pipe, 1, [](QProgressDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
    });
    // Only a.mp4 counts: b.ts was still being read, and c.mp4 is not tried after the cancel.
    QCOMPARE(list.AddPaths({clips[0], QString::fromStdString(pipe.path().string()), clips[1]}), 1);
    QVERIFY(watch.seen);
    // Had the adding waited for the probe, the pipe would have been written on its own.
    QVERIFY(!pipe.TimedOut());
    // Released only now, so that the probe ends after the adding is over. The wait that follows
    // turns the event loop and gives the late result time to arrive, and it must change nothing.
    pipe.Release();
    QTest::qWait(300);
    QCOMPARE(Column(list, CItemList::kName), QStringList{"a.mp4"});
    // Checked besides the rows, since a late result could leave a task in the manager that has no
    // row.
    QCOMPARE(list.Tasks().tasks().size(), size_t{1});
}

// K and M in the texts are powers of 1024: 231,213 / 1,024 gives 225.79 K, and 1,623,827 /
// 1,048,576 gives 1.55 M. The two iPod rows show that only the stream part grows with the length,
// while the 200 KiB stay the same.
void TaskListTest::outputSizeEstimate_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("expected");
    // (video + audio bit rate + 100) bits per second, times the seconds, times 1.1 (the
    // single-precision one), in bytes, plus 200 KiB for the container.
    // MP3: 192,100 b/s: 26,413 + 204,800 = 231,213 bytes.
    QTest::newRow("audio only, 1 s") << QStringLiteral("prof_mp3") << 1.0 << QStringLiteral("225.79 K");
    // iPod: 768,000 + 112,000 + 100 b/s: 121,013 + 204,800 = 325,813 bytes.
    QTest::newRow("video bit rate, 1 s") << QStringLiteral("prof_ipod") << 1.0 << QStringLiteral("318.18 K");
    // 242,027 + 204,800 = 446,827 bytes.
    QTest::newRow("video bit rate, 2 s") << QStringLiteral("prof_ipod") << 2.0 << QStringLiteral("436.35 K");
    // iPhone 1080p: 5,000,000 + 160,000 + 100 b/s: 1,419,027 + 204,800 = 1,623,827 bytes.
    QTest::newRow("past 1 MiB") << QStringLiteral("prof_iphone_h264_1080p") << 2.0 << QStringLiteral("1.55 M");
}

// The estimate of a clip without sound whose length is a whole number of frames.
void TaskListTest::outputSizeEstimate() {
    QFETCH(QString, profile);
    QFETCH(double, seconds);
    QFETCH(QString, expected);
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    int group = 0;
    int index = 0;
    // The profile is chosen before the clip is added, because a new row takes the profile that is
    // chosen at that time.
    QVERIFY(FindProfileIndex(fixture.core().catalogue(), profile.toStdString(), group, index));
    QVERIFY(fixture.frame().MainWnd()->ChooseProfile(group, index));
    test::ClipSpec spec;
    spec.seconds = seconds;
    // No codec means a clip without sound. The expected sizes still include the audio bit rate,
    // which comes from the profile and not from the source.
    spec.audio_codec.clear();
    const std::filesystem::path clip = fixture.folder().dir() / "silent.mp4";
    QVERIFY(test::GenerateClip(clip, spec));
    QCOMPARE(list.AddPaths({QString::fromStdString(clip.string())}), 1);
    QCOMPARE(list.List()->Row(0)->text(CItemList::kOutputSize), expected);
}

// A clip added to an idle list is checked, but one added to a busy list must not look like part of
// the batch under way. It is selected instead, and the earlier row loses its selection.
void TaskListTest::addingWhileTasksRunSelectsInsteadOfChecking() {
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    const QStringList clips = fixture.MakeClips({"a.mp4", "b.mp4"});
    list.AddPaths({clips[0]});
    // A queued task is enough to make the list count as busy, so no conversion has to run for
    // this.
    SetState(list, 0, kTaskQueued);
    list.AddPaths({clips[1]});
    QVERIFY(list.List()->IsChecked(0));
    QVERIFY(!list.List()->IsChecked(1));
    QVERIFY(list.List()->IsRowSelected(1));
    QVERIFY(!list.List()->IsRowSelected(0));
    SetState(list, 0, kTaskReady);
}

// One row of the list in a given state, with the full set of commands that must then be enabled;
// the other commands tested must be disabled. kStart, kPause and kStop go by checked rows, while
// the kItem commands, kDelete and the two output commands go by selected ones.
void TaskListTest::commandEnabling_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QList<int>>("enabled");
    using L = QList<int>;
    QTest::newRow("ready, checked") << int(kTaskReady) << true << false
                                    << L{cmd::kStart, cmd::kUncheckAll, cmd::kEmpty};
    QTest::newRow("running, checked") << int(kTaskRunning) << true << false
                                      << L{cmd::kPause, cmd::kStop, cmd::kUncheckAll, cmd::kEmpty};
    QTest::newRow("paused, checked") << int(kTaskPaused) << true << false
                                     << L{cmd::kStart, cmd::kStop, cmd::kUncheckAll, cmd::kEmpty};
    // The checked and the selected commands differ for a queued task: here kStart is enabled and
    // kPause is not, while the selected row below offers kItemPause and no kItemStart.
    QTest::newRow("queued, checked") << int(kTaskQueued) << true << false
                                     << L{cmd::kStart, cmd::kStop, cmd::kUncheckAll, cmd::kEmpty};
    QTest::newRow("queued, selected")
        << int(kTaskQueued) << false << true
        << L{cmd::kItemPause, cmd::kItemStop, cmd::kDelete, cmd::kCheckAll, cmd::kEmpty};
    QTest::newRow("paused, selected")
        << int(kTaskPaused) << false << true
        << L{cmd::kItemStart, cmd::kItemStop, cmd::kDelete, cmd::kCheckAll, cmd::kEmpty};
    // The output commands appear in this row alone, since they need a selected task that has
    // completed.
    QTest::newRow("completed, selected")
        << int(kTaskCompleted) << false << true
        << L{cmd::kItemStart, cmd::kDelete, cmd::kCheckAll, cmd::kEmpty, cmd::kDestFile, cmd::kPlayOutput};
    // With nothing checked or selected, only the commands for the whole list are left.
    QTest::newRow("stopped, neither") << int(kTaskStopped) << false << false << L{cmd::kCheckAll, cmd::kEmpty};
}

// Both flags are set explicitly because a newly added row is already checked and selected. Going
// through the ids one by one catches a command that is wrongly enabled as well as one that is
// wrongly disabled.
void TaskListTest::commandEnabling() {
    QFETCH(int, state);
    QFETCH(bool, checked);
    QFETCH(bool, selected);
    QFETCH(QList<int>, enabled);
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    list.AddPaths(fixture.MakeClips({"a.mp4"}));
    list.List()->SetChecked(0, checked);
    list.List()->SetRowSelected(0, selected);
    SetState(list, 0, state);
    for (const int id : {cmd::kStart, cmd::kPause, cmd::kStop, cmd::kItemStart, cmd::kItemPause, cmd::kItemStop,
                         cmd::kDelete, cmd::kEmpty, cmd::kCheckAll, cmd::kUncheckAll, cmd::kDestFile,
                         cmd::kPlayOutput}) {
        // The message gives the id, as the loop would otherwise not tell which command failed.
        QVERIFY2(list.IsCommandEnabled(id) == enabled.contains(id), qPrintable(QString::number(id)));
    }
    QVERIFY(list.IsCommandEnabled(cmd::kAddFile));
    SetState(list, 0, kTaskReady);
}

// Receives the file URLs the program asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    // Must stay a slot with this name: the URL handler is registered with the string "open" and Qt
    // looks the method up by it at run time.
    void open(const QUrl& url) { opened << url.toLocalFile(); }

public:
    QStringList opened;
};

// Makes a completed task by hand with two pieces and checks which path the two output commands
// pass on. None of these files exists; only the requests to the desktop are looked at.
void TaskListTest::outputCommandsOpenTheFirstPieceOfASplitTask() {
    test::TaskListFixture fixture;
    RecordingShell shell;
    SetDesktopShell(&shell);
    UrlRecorder urls;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
    CListWnd& list = *fixture.frame().ListWnd();
    list.AddPaths(fixture.MakeClips({"long.mp4"}));
    VideoTask& task = *list.Tasks().FindTask(list.List()->Row(0)->data.taskId);
    task.state = kTaskCompleted;
    // The unsplit name differs from both pieces, so a command that used it instead of the first
    // output file would be caught.
    task.job.outputPath = "/videos/long.mp4";
    task.outputFiles = {"/videos/long - 01.mp4", "/videos/long - 02.mp4"};
    list.List()->SetRowSelected(0, true);
    list.OnCommand(cmd::kDestFile, fixture.OutputFolder());
    list.OnCommand(cmd::kPlayOutput, fixture.OutputFolder());
    // The handler and the shell are local objects, so both are taken back before the checks: a
    // failed check leaves the function at once, and later tests would then reach destroyed
    // objects.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    SetDesktopShell(nullptr);
    QCOMPARE(shell.selected, std::vector<std::string>{"/videos/long - 01.mp4"});
    QCOMPARE(urls.opened, QStringList{"/videos/long - 01.mp4"});
}

// One completed file among the chosen ones is enough to raise the question. Answering no drops the
// whole start, including the row b that was never converted.
void TaskListTest::retransAnsweredNoStartsNothing() {
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    list.AddPaths(fixture.MakeClips({"a.mp4", "b.mp4"}));
    SetState(list, 0, kTaskCompleted);
    QStringList asked;
    // Returning false is the answer no, and the texts collected show how often the question came
    // and what it said.
    list.SetQuestion([&](const QString& text) {
        asked << text;
        return false;
    });
    list.StartChecked(fixture.OutputFolder());
    QCOMPARE(asked, QStringList{"Some of these files have already been converted.\nConvert them again?"});
    QCOMPARE(StateOfRow(list, 1), int(kTaskReady));
    QVERIFY(!list.ProgressTimerActive());
    list.List()->clearSelection();
    list.List()->SetRowSelected(0, true);
    list.List()->SetRowSelected(1, true);
    // The start by selection has to ask in the same way as the start by check marks, which brings
    // the number of questions to 2.
    list.StartSelected(fixture.OutputFolder());
    QCOMPARE(asked.size(), 2);
    QCOMPARE(StateOfRow(list, 1), int(kTaskReady));
}

// Converts two clips for real and follows the rows from the start to the single notice at the end.
void TaskListTest::wholeConversionShowsProgressAndEndsOnce() {
    test::TaskListFixture fixture;
    RecordingNotifier notifier;
    CListWnd& list = *fixture.frame().ListWnd();
    list.SetNotifier(&notifier);
    list.AddPaths(fixture.MakeClips({"one.mp4", "two.mp4"}));
    std::filesystem::create_directories(fixture.OutputFolder().toStdString());
    // The window is hidden: the end of the batch is told on the desktop.
    list.StartChecked(fixture.OutputFolder());
    QVERIFY(list.ProgressTimerActive());
    // The new rows are selected, so the parameter panel shows tasks that are converting and must
    // not be edited.
    QVERIFY(!fixture.frame().ParamWnd()->FrameSizeList()->isEnabled());
    bool sawBar = false;
    // The lambda runs again and again while the event loop turns. It looks at the rows that show a
    // progress bar and ends the wait once the progress timer has stopped.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (int row = 0; row < 2; ++row) {
                const AppendData& data = list.List()->Row(row)->data;
                if (data.progressShown) {
                    sawBar = true;
                    QRegularExpression clock(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
                    if (!clock.match(list.List()->Row(row)->text(CItemList::kTimeLeft)).hasMatch()) {
                        qWarning("time left: %s", qPrintable(list.List()->Row(row)->text(CItemList::kTimeLeft)));
                        return false;
                    }
                }
            }
            return !list.ProgressTimerActive();
        }(),
        60000);
    // Without this the test could pass although no bar was ever shown, as the clock text is only
    // checked on rows that have one.
    QVERIFY(sawBar);
    QCOMPARE(Column(list, CItemList::kStatus), (QStringList{"Completed", "Completed"}));
    QCOMPARE(Column(list, CItemList::kTimeLeft), (QStringList{"-", "-"}));
    QVERIFY(!list.List()->IsChecked(0) && !list.List()->IsChecked(1));
    // One notice for the batch, and not one for each of the two tasks.
    QCOMPARE(notifier.shown, QStringList{"Conversion finished|2 completed, 0 failed"});
    for (const auto& task : list.Tasks().tasks()) {
        const test::ProbeResult probe = test::Probe(task->job.outputPath);
        QVERIFY2(probe.opened, task->job.outputPath.c_str());
        QVERIFY(probe.Find(AVMEDIA_TYPE_VIDEO) != nullptr);
    }
    // Completed rows are unchecked once; the user may check them again.
    list.List()->SetChecked(0, true);
    // A refresh sees a completed task with a check mark again and must leave the mark alone.
    list.RefreshRows();
    QVERIFY(list.List()->IsChecked(0));
    QCOMPARE(list.List()->Row(0)->text(CItemList::kStatus), QStringLiteral("Completed"));
}

// The options dialog's deinterlacing and stream-copy choices hold for the tasks the
// window starts. Off, each job says it keeps the fields, and every stream is encoded
// without a word of copying; on, the transcoder deinterlaces by what each source says,
// and the job's log says of each stream whether it is copied.
void TaskListTest::theDeinterlacingAndCopyChoicesReachTheStartedJobs() {
    // Both settings are tried with a new fixture, so nothing from the first round reaches the
    // second. They are set before the start, which is when the tasks must take them over.
    for (const bool on : {false, true}) {
        test::TaskListFixture fixture;
        fixture.core().settings().deinterlace = on;
        fixture.core().settings().copy_streams = on;
        CListWnd& list = *fixture.frame().ListWnd();
        list.AddPaths(fixture.MakeClips({"one.mp4"}));
        std::filesystem::create_directories(fixture.OutputFolder().toStdString());
        list.StartChecked(fixture.OutputFolder());
        QTRY_VERIFY_WITH_TIMEOUT(!list.ProgressTimerActive(), 60000);
        const VideoTask& task = *list.Tasks().tasks().front();
        // -1 leaves the decision to what the source says about itself, and 0 keeps the fields. The
        // option in the job's text must be there exactly when the setting is off.
        QCOMPARE(task.deinterlace, on ? -1 : 0);
        QCOMPARE(task.job.options.find("-nodeinterlace") != std::string::npos, !on);
        QCOMPARE(task.copyStreams, on);
        QCOMPARE(task.log.find("Video stream: ") != std::string::npos, on);
    }
}

// The rows' timer never comes: each job's end alone starts the next task, one at a
// time, and ends the batch.
void TaskListTest::aBatchRunsToItsEndWithoutWaitingForTheTimer() {
    test::TaskListFixture fixture;
    // The limit holds for the whole process, so the old value is kept and put back after the run.
    const int savedLimit = g_maxTasks.load();
    g_maxTasks = 1;
    CListWnd& list = *fixture.frame().ListWnd();
    // One day, or 86,400,000 ms, which is far beyond the two minutes this test waits. Progress
    // from one task to the next can then come only from the end of a job.
    list.SetProgressTimerInterval(24 * 3600 * 1000);
    list.AddPaths(fixture.MakeClips({"one.mp4", "two.mp4", "three.mp4"}));
    std::filesystem::create_directories(fixture.OutputFolder().toStdString());
    list.StartChecked(fixture.OutputFolder());
    QVERIFY(list.ProgressTimerActive());
    QTRY_VERIFY_WITH_TIMEOUT(!list.ProgressTimerActive(), 120000);
    g_maxTasks = savedLimit;
    QCOMPARE(Column(list, CItemList::kStatus), (QStringList{"Completed", "Completed", "Completed"}));
}

// A source cut short completes with the time it ended at in its status column.
void TaskListTest::aSourceThatEndsEarlyCompletesWithItsWarningInTheStatus() {
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    // The parent of the output folder is used because the output folder itself is created only
    // further down.
    const std::string folder = std::filesystem::path(fixture.OutputFolder().toStdString()).parent_path().string();
    const std::string whole = folder + "/whole.mkv";
    test::ClipSpec spec;
    spec.seconds = 4.0;
    spec.audio_codec = "mp2";
    QVERIFY(test::GenerateClip(whole, spec));
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = folder + "/cut.mkv";
    // Keeps the first 60 % of the bytes, so 1,000,000 would become 600,000. A Matroska file states
    // its length near the start, so the cut file still claims the full time. The unnamed stream is
    // closed at the end of this statement, before the file is added.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 6 / 10);
    list.AddPaths({QString::fromStdString(cut)});
    std::filesystem::create_directories(fixture.OutputFolder().toStdString());
    list.StartChecked(fixture.OutputFolder());
    QTRY_VERIFY_WITH_TIMEOUT(!list.ProgressTimerActive(), 60000);
    const QString status = list.List()->Row(0)->text(CItemList::kStatus);
    // Where the source ends depends on where the cut falls, so the pattern fixes the form of the
    // two times and leaves their digits open.
    QVERIFY2(QRegularExpression(QStringLiteral("^Completed, but the source ended at 00:00:0\\d\\.\\d of 00:00:0\\d\\.\\d$"))
                 .match(status)
                 .hasMatch(),
             qPrintable(status));
    // The shortfall is a warning in the text only; the task still counts as completed.
    QCOMPARE(list.Tasks().tasks().front()->state, int(kTaskCompleted));
}

// Action 2 asks for power off, 1 asks to close the program and 0 does nothing. The first task has
// completed in all rows, so the second one decides. A task that is merely ready does not hold the
// action back, while a stopped or failed one does.
void TaskListTest::postActionRunsOnlyWhenEverythingCompleted_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("secondState");
    QTest::addColumn<int>("shutdowns");
    QTest::addColumn<int>("closes");
    QTest::newRow("power off, all completed") << 2 << int(kTaskCompleted) << 1 << 0;
    QTest::newRow("power off, one ready") << 2 << int(kTaskReady) << 1 << 0;
    QTest::newRow("power off, one stopped") << 2 << int(kTaskStopped) << 0 << 0;
    QTest::newRow("power off, one failed") << 2 << int(kTaskFailed) << 0 << 0;
    QTest::newRow("close, all completed") << 1 << int(kTaskCompleted) << 0 << 1;
    QTest::newRow("nothing") << 0 << int(kTaskCompleted) << 0 << 0;
}

// Sets both states by hand and calls the timer's handler directly, which finds nothing running and
// takes the batch as ended. This needs no conversion and no waiting.
void TaskListTest::postActionRunsOnlyWhenEverythingCompleted() {
    QFETCH(int, action);
    QFETCH(int, secondState);
    QFETCH(int, shutdowns);
    QFETCH(int, closes);
    test::TaskListFixture fixture;
    RecordingShell shell;
    SetDesktopShell(&shell);
    fixture.core().settings().action_completed = action;
    CListWnd& list = *fixture.frame().ListWnd();
    int closeRequests = 0;
    QObject::connect(&list, &CListWnd::closeProgramRequested, [&] { ++closeRequests; });
    list.AddPaths(fixture.MakeClips({"a.mp4", "b.mp4"}));
    SetState(list, 0, kTaskCompleted);
    SetState(list, 1, secondState);
    list.OnProgressTimer();
    // Taken back before the checks, because a failed check returns at once and would leave the
    // process with a pointer to a destroyed shell.
    SetDesktopShell(nullptr);
    QCOMPARE(shell.shutdowns, shutdowns);
    QCOMPARE(closeRequests, closes);
}

// Sorts the names both ways and then starts a batch to show that the tasks run in the order on
// screen, not in the order they were added.
void TaskListTest::sortingReordersTheSchedule() {
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    list.AddPaths(fixture.MakeClips({"clip10.mp4", "clip2.mp4", "b.mp4"}));
    // Numbers within names are compared by value: clip2 comes before clip10, where a plain text
    // comparison would put clip10 first.
    list.SortByColumn(CItemList::kName);
    QCOMPARE(Column(list, CItemList::kName), (QStringList{"b.mp4", "clip2.mp4", "clip10.mp4"}));
    QCOMPARE(TaskNames(list), Column(list, CItemList::kName));
    QCOMPARE(list.List()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Sorting by the same column again turns the order round.
    list.SortByColumn(CItemList::kName);
    QCOMPARE(Column(list, CItemList::kName), (QStringList{"clip10.mp4", "clip2.mp4", "b.mp4"}));
    QCOMPARE(TaskNames(list), Column(list, CItemList::kName));
    // With one slot, the first row in the new order runs first.
    const int limit = g_maxTasks.exchange(1);
    std::filesystem::create_directories(fixture.OutputFolder().toStdString());
    list.StartChecked(fixture.OutputFolder());
    // The first task is running as soon as the call returns. With a single slot the other two have
    // to wait in the queue.
    QCOMPARE(StateOfRow(list, 0), int(kTaskRunning));
    QCOMPARE(StateOfRow(list, 1), int(kTaskQueued));
    QCOMPARE(StateOfRow(list, 2), int(kTaskQueued));
    // Stopped before the limit is raised again, so that the queued tasks do not find free slots.
    list.StopChecked();
    g_maxTasks = limit;
}

// Selected one row at a time, thousands of rows make the selection over again in runs:
// every row stays as it was chosen, the first and the last included.
void TaskListTest::aLargeSelectionMadeRowByRowKeepsEveryRow() {
    // A bare list with no panel or tasks is enough here, since only the selection is tested. The
    // tree takes ownership of the rows added to it.
    CItemList list(nullptr);
    constexpr int kRows = 1000;
    for (int row = 0; row < kRows; ++row) {
        list.addTopLevelItem(new CItemRow);
    }
    // Leaves out rows 3, 10, 17 and so on up to 997, and also row 998. The last row, 999,
    // therefore stays selected with no selected neighbour.
    const auto chosen = [](int row) { return row % 7 != 3 && row != kRows - 2; };
    // Selects row by row all but row 998. The rows with remainder 3 are selected here only to be
    // taken out again below, which splits the long run into pieces.
    for (int row = 0; row < kRows; ++row) {
        list.SetRowSelected(row, chosen(row) || row % 7 == 3);
    }
    for (int row = 3; row < kRows; row += 7) {
        list.SetRowSelected(row, false);
    }
    list.SetRowSelected(kRows - 2, false);
    for (int row = 0; row < kRows; ++row) {
        QVERIFY2(list.IsRowSelected(row) == chosen(row), qPrintable(QString::number(row)));
    }
    // The 143 rows taken out leave 144 runs, well below the limit of 200. One range for each of
    // the 856 selected rows would be far above it.
    QVERIFY(list.selectionModel()->selection().size() < kRows / 5);
}

// Follows one selection through the parameter and player panels: empty, one ready task, a ready
// task with a running one, and the running one alone.
void TaskListTest::selectionDrivesTheOtherPanels() {
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    CParamWnd& params = *fixture.frame().ParamWnd();
    list.AddPaths(fixture.MakeClips({"a.mp4", "b.mp4"}));
    list.List()->clearSelection();
    // Called directly to skip the selection timer, which the next step tests by waiting for it.
    list.SyncSelection();
    QVERIFY(params.ShownIds().empty());
    QVERIFY(!params.FrameSizeList()->isEnabled());
    // -1 means that the player holds no task.
    QCOMPARE(fixture.frame().PlayerWnd()->CurrentTask(), -1);
    // The selection timer waits for the mouse, then syncs once.
    list.List()->SetRowSelected(1, true);
    QTRY_COMPARE(params.ShownIds().size(), size_t{1});
    QCOMPARE(params.FileName()->text(), QStringLiteral("b.mp4"));
    QVERIFY(params.FrameSizeList()->isEnabled());
    QCOMPARE(fixture.frame().PlayerWnd()->CurrentTask(), list.List()->Row(1)->data.taskId);
    // A running task in the selection stops the collection and disables the panel.
    list.List()->SetRowSelected(0, true);
    SetState(list, 1, kTaskRunning);
    list.SyncSelection();
    // Row 0 is collected before the running row 1 ends the collection, so its id is the only one
    // shown, and the panel is disabled all the same.
    QCOMPARE(params.ShownIds(), std::vector<int>{list.List()->Row(0)->data.taskId});
    QVERIFY(!params.FrameSizeList()->isEnabled());
    // A running task alone is shown as it converts, and cannot be edited.
    list.List()->SetRowSelected(0, false);
    list.SyncSelection();
    QCOMPARE(params.ShownIds(), std::vector<int>{list.List()->Row(1)->data.taskId});
    QCOMPARE(params.FrameSizeList()->currentText(), QStringLiteral("Auto"));
    QVERIFY(!params.FrameSizeList()->isEnabled());
    QVERIFY(!params.Volume()->isEnabled());
    SetState(list, 1, kTaskReady);
}

// Rows a and c are selected, but c is paused. The chosen profile must reach a alone: b is not
// selected, and c has already begun.
void TaskListTest::chooserAppliesTheProfileToTheSelection() {
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    AddThreeSelectingOuter(fixture, list);
    SetState(list, 2, kTaskPaused);
    int group = 0;
    int profile = 0;
    QVERIFY(FindProfileIndex(fixture.core().catalogue(), "prof_mp3", group, profile));
    // Kept for comparison, since the size estimate depends on the profile's bit rates and must be
    // worked out again after the change.
    const QString before = list.List()->Row(0)->text(CItemList::kOutputSize);
    QVERIFY(fixture.frame().MainWnd()->ChooseProfile(group, profile));
    QCOMPARE(Column(list, CItemList::kProfile), (QStringList{"MP3 Audio", "DivX Movie", "DivX Movie"}));
    // The task holds the profile's internal name, while the column shows its title: "prof_mp3"
    // against "MP3 Audio".
    QCOMPARE(list.Tasks().tasks()[0]->profile.name, std::string("prof_mp3"));
    QCOMPARE(list.Tasks().tasks()[2]->profile.name, std::string("DivX Movie"));
    QVERIFY(list.List()->Row(0)->text(CItemList::kOutputSize) != before);
    // New rows take the chosen profile too.
    list.AddPaths(fixture.MakeClips({"d.mp4"}));
    QCOMPARE(list.List()->Row(3)->text(CItemList::kProfile), QStringLiteral("MP3 Audio"));
    SetState(list, 2, kTaskReady);
}

// Removes rows in two ways, by the Delete key for the selected ones and by the command that
// empties the list. The manager's tasks must go with the rows both times.
void TaskListTest::removingRowsRemovesTasks() {
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    AddThreeSelectingOuter(fixture, list);
    list.List()->setFocus();
    QTest::keyClick(list.List(), Qt::Key_Delete);
    QCOMPARE(Column(list, CItemList::kName), QStringList{"b.mp4"});
    QCOMPARE(TaskNames(list), QStringList{"b.mp4"});
    // Goes through the frame's commands instead of calling the list, so the way from the frame to
    // the panel is tested too.
    QVERIFY(fixture.frame().Commands().Execute(cmd::kEmpty));
    QCOMPARE(list.List()->RowCount(), 0);
    QVERIFY(list.Tasks().tasks().empty());
}

void TaskListTest::timeLeftAtZeroProgressIsLarge() {
    // 30,000 ms for 25 % make 120 s in total, which leaves 90 s, and the result is one second
    // more.
    QCOMPARE(TaskSecondsLeft(30000, 25.0f), 91);
    // A percentage of zero would mean a division by zero. With 0.01 % the total is 300,000 s; less
    // the 30 s already spent and plus the one second, that gives 299,971.
    QCOMPARE(TaskSecondsLeft(30000, 0.0f), 299971);  // as if 0.01 % were done
}

}  // namespace vidmill

QTEST_MAIN(vidmill::TaskListTest)
#include "TaskListTest.moc"
