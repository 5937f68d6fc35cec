/*
 * Checks that the task list outlives the program, using a list file in a temporary program folder.
 * Each test saves or damages that file, has a panel load it through KeepTaskList, and compares the
 * rows, the task states and the saved mark of a normal end. KeepTaskList returns how many
 * interrupted tasks to ask about: 1 after the crash, 0 after a normal end or an unusable file.
 * Tasks belong to a manager outside the panel, so the second test empties the manager before
 * another panel loads the same file.
 */
#include "TaskListSupport.h"
#include "TempDir.h"
#include "catalogue/OutputNames.h"
#include "jobs/EncoderRegistry.h"
#include "jobs/TaskListFile.h"
#include "jobs/VideoManager.h"
#include "panels/CItemList.h"
#include "panels/CListWnd.h"
#include "panels/TaskListKeeper.h"

#include <QFileInfo>
#include <QTest>
#include <filesystem>
#include <memory>

namespace vidmill {

namespace {

namespace fs = std::filesystem;

// Goes through the id kept in the row to the manager's own task, so a write here changes the task
// the panel works with. The row must exist and its task must still be in the manager.
VideoTask& TaskOfRow(CListWnd& list, int row) {
    return *list.Tasks().FindTask(list.List()->Row(row)->data.taskId);
}

fs::path ListFile(test::TaskListFixture& fixture) { return fixture.folder().dir() / "Vidmill.tasks"; }

}  // namespace

class TaskListKeepingTest : public QObject {
    Q_OBJECT
private slots:
    void theListComesBackAfterACrashAndItsInterruptedTaskContinues();
    void anUnusableListIsSetAsideAndANormalEndAsksNothing();
};

void TaskListKeepingTest::theListComesBackAfterACrashAndItsInterruptedTaskContinues() {
    // The run that crashes: five tasks in every state a row can be left in.
    test::TaskListFixture before;
    CListWnd& first = *before.frame().ListWnd();
    QCOMPARE(first.KeepTaskList(ListFile(before)), 0);
    const QStringList clips = before.MakeClips({"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"});
    QCOMPARE(first.AddPaths(clips), 5);
    first.List()->SetChecked(2, false);
    // The states are written straight into the tasks, with no conversion behind them, so the file
    // saved below holds known values.
    TaskOfRow(first, 0).state = kTaskCompleted;
    TaskOfRow(first, 0).outputFiles = {"/out/a.avi"};
    // Saved with the task and turned into text again after loading: 0.5 of 1.0 seconds becomes
    // "ended at 00:00:00.5 of 00:00:01.0" in the status column.
    TaskOfRow(first, 0).shortfall = {ShortfallKind::kEndedEarly, 0.5, 1.0};
    first.List()->SetChecked(0, false);
    VideoTask& running = TaskOfRow(first, 3);
    running.state = kTaskRunning;
    running.outputFolder = before.OutputFolder().toStdString();
    running.job.outputPath = running.outputFolder + "/d.avi";
    fs::create_directories(running.outputFolder);
    // Leaves what a killed conversion leaves on disk, so that the check after the continued run
    // can show that this file was removed.
    test::WriteFileBytes(PartialOutputName(running.job.outputPath), "half a conversion");
    TaskOfRow(first, 4).state = kTaskFailed;
    first.List()->SetChecked(4, false);
    // Saved at once, so that the bytes read next hold the states just set and the next start takes
    // them for those of a crash.
    first.Keeper()->SaveNow(false);
    // Taken while the first panel still lives, because a panel that goes saves the list as a
    // normal end.
    const std::string crashed = test::ReadFileBytes(ListFile(before));

    // The next start, in another program folder, finds what the crash left.
    test::TaskListFixture after;
    // The bytes must be in place before KeepTaskList looks for the file.
    test::WriteFileBytes(ListFile(after), crashed);
    CListWnd& list = *after.frame().ListWnd();
    QCOMPARE(list.KeepTaskList(ListFile(after)), 1);
    CItemList& rows = *list.List();
    QCOMPARE(rows.RowCount(), 5);
    // Expected values for rows a to e. Only d changes its state on the way: saved as running, it
    // comes back stopped and still checked, with the status "Interrupted".
    const struct {
        int state;
        bool checked;
        const char* status;
    } expected[] = {{kTaskCompleted, false, "Completed, but the source ended at 00:00:00.5 of 00:00:01.0"},
                    {kTaskReady, true, "-"},
                    {kTaskReady, false, "-"},
                    {kTaskStopped, true, "Interrupted"},
                    {kTaskFailed, false, "Failed"}};
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(rows.Row(row)->text(CItemList::kName), QFileInfo(clips[row]).fileName());
        QCOMPARE(TaskOfRow(list, row).state, expected[row].state);
        QCOMPARE(rows.IsChecked(row), expected[row].checked);
        QCOMPARE(rows.Row(row)->text(CItemList::kStatus), QString::fromLatin1(expected[row].status));
        QCOMPARE(rows.Row(row)->text(CItemList::kLength), QStringLiteral("00:00:01"));
        QCOMPARE(rows.Row(row)->text(CItemList::kProfile), QStringLiteral("DivX Movie"));
    }
    QCOMPARE(TaskOfRow(list, 0).outputFiles, std::vector<std::string>{"/out/a.avi"});

    // The offer to continue, accepted: the interrupted task starts again where it was
    // going, its partial file of the killed run removed first, and completes.
    QString asked;
    // Answers yes in place of a dialog. The text is captured by reference, so it has to outlive
    // the calls that may ask.
    list.SetQuestion([&asked](const QString& text) {
        asked = text;
        return true;
    });
    list.OfferToContinue(1);
    QVERIFY2(asked.contains(QStringLiteral("1 tasks were interrupted")), qPrintable(asked));
    QTRY_COMPARE_WITH_TIMEOUT(TaskOfRow(list, 3).state, int(kTaskCompleted), 60000);
    // The path comes from the first fixture's task, which is still alive. The continued job
    // therefore wrote to the folder of the crashed run and not to this fixture's own output
    // folder.
    QCOMPARE(TaskOfRow(list, 3).outputFiles, std::vector<std::string>{running.job.outputPath});
    QVERIFY(!fs::exists(PartialOutputName(running.job.outputPath)));
    QCOMPARE(rows.Row(3)->text(CItemList::kStatus), QStringLiteral("Completed"));

    // A source that is gone or changed is not started and says so.
    fs::remove(clips[1].toStdString());
    test::WriteFileBytes(clips[2].toStdString(), "another file now");
    // Row 1 came back checked and row 2 did not, so this check puts both bad sources into the
    // start below.
    rows.SetChecked(2, true);
    list.StartChecked(after.OutputFolder());
    QCOMPARE(TaskOfRow(list, 1).state, int(kTaskReady));
    QCOMPARE(rows.Row(1)->text(CItemList::kStatus), QStringLiteral("Source missing"));
    QCOMPARE(TaskOfRow(list, 2).state, int(kTaskReady));
    QCOMPARE(rows.Row(2)->text(CItemList::kStatus), QStringLiteral("Source changed"));
}

void TaskListKeepingTest::anUnusableListIsSetAsideAndANormalEndAsksNothing() {
    test::TaskListFixture fixture;
    // The text breaks off in the middle of a key, which makes the list unusable. The panel then
    // starts empty and the file is kept under its name with ".damaged" added.
    test::WriteFileBytes(ListFile(fixture), "vidmill-task-list 1\nended 0\ntask \ntask.na");
    // Declared before the panel and outside it, so that the tasks are still there after the panel
    // is destroyed.
    CVideoManager tasks(Encoders(), fixture.core().settings());
    auto list = std::make_unique<CListWnd>(fixture.core(), tasks, nullptr);
    QCOMPARE(list->KeepTaskList(ListFile(fixture)), 0);
    QCOMPARE(list->List()->RowCount(), 0);
    QVERIFY(fs::exists(ListFile(fixture).string() + ".damaged"));
    const QStringList clips = fixture.MakeClips({"a.mp4", "b.mp4"});
    QCOMPARE(list->AddPaths(clips), 2);
    // Saved after the change, without being asked.
    QTRY_COMPARE(LoadTaskListFile(ListFile(fixture)).tasks.size(), size_t{2});
    // While the panel lives the file carries no mark of a normal end, so a crash at this point
    // would be noticed at the next start.
    QVERIFY(!LoadTaskListFile(ListFile(fixture)).endedNormally);
    // The panel going is the program's normal end: a task running then comes back
    // interrupted, without the question that follows a crash.
    TaskOfRow(*list, 0).state = kTaskRunning;
    // Destroying the panel writes the list a last time, now with the mark of a normal end.
    list.reset();
    const SavedTaskList saved = LoadTaskListFile(ListFile(fixture));
    QVERIFY(saved.endedNormally);
    // The tasks of the old panel are still in the manager and would stand beside the ones loaded
    // from the file.
    tasks.RemoveAllTasks();
    // A source gone since is shown so once the sources are checked, after the list is
    // back.
    fs::remove(clips[1].toStdString());
    CListWnd again(fixture.core(), tasks, nullptr);
    // Returns 0 although row 0 was running when the list was saved: the normal end suppresses the
    // question, not the interrupted mark checked next.
    QCOMPARE(again.KeepTaskList(ListFile(fixture)), 0);
    QCOMPARE(TaskOfRow(again, 0).interrupted, true);
    QTRY_COMPARE(again.List()->Row(1)->text(CItemList::kStatus), QStringLiteral("Source missing"));
    QCOMPARE(TaskOfRow(again, 1).sourceCheck, int(kSourceGone));
    QCOMPARE(again.List()->Row(0)->text(CItemList::kStatus), QStringLiteral("Interrupted"));
    tasks.RemoveAllTasks();
}

}  // namespace vidmill

QTEST_MAIN(vidmill::TaskListKeepingTest)
#include "TaskListKeepingTest.moc"
