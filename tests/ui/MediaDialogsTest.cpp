// The media properties dialog and the options dialog, on the frame's task list and on
// a task manager whose jobs the test holds.
#include "GenerateClip.h"
#include "MediaProbe.h"
#include "TaskListSupport.h"
#include "app/ProcessFlags.h"
#include "app/Settings.h"
#include "dialogs/CConfigConvertPage.h"
#include "dialogs/CConfigGeneralPage.h"
#include "dialogs/CConfigSheet.h"
#include "dialogs/CPropGeneralPage.h"
#include "dialogs/CPropertyDlg.h"
#include "frame/CommandIds.h"
#include "jobs/VideoManager.h"
#include "panels/CItemList.h"
#include "panels/CListWnd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>

namespace vidmill {

using test::TaskListFixture;

namespace {

// Writes the clip into the fixture's own folder and returns its path even when generating fails. A
// failure leaves only a warning here and shows up in the caller, for example where AddPaths is
// expected to count one new row.
QString WriteClip(TaskListFixture& fixture, const std::string& name, const test::ClipSpec& spec) {
    const std::filesystem::path path = fixture.folder().dir() / name;
    if (!test::GenerateClip(path, spec)) {
        qWarning("could not write %s", path.c_str());
    }
    return QString::fromStdString(path.string());
}

// The properties dialog the command opens, looked at by check while it runs.
void WithPropertyDialog(TaskListFixture& fixture, const std::function<void(CPropertyDlg&)>& check) {
    // Tells whether the callback found the dialog. Without it, a command that opens nothing would
    // pass with none of the comparisons in check having run.
    bool seen = false;
    // Queued before the command is executed, because Execute does not return while the modal
    // dialog is open. The dialog's own event loop then fires the timer, at which point the dialog
    // is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CPropertyDlg*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            seen = true;
            check(*dialog);
            // Ends the modal loop so that Execute can return. A failed QCOMPARE inside check
            // returns from check alone, so this line is still reached and the test does not hang.
            dialog->accept();
        }
    });
    QVERIFY(fixture.frame().Commands().Execute(cmd::kProperty));
    QVERIFY(seen);
}

// A bit rate as the dialog shows it: the number with its thousands set off by commas.
QString BitRateText(int64_t bitsPerSecond) {
    QString digits = QString::number(bitsPerSecond);
    // Works from the right end, so an inserted comma never shifts a position still to be visited.
    // For 1234567 the commas go in at 4 and then 1, giving "1,234,567". For 128000 the loop stops
    // at 0, so no comma leads the number.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QLatin1Char(','));
    }
    return digits + QStringLiteral(" bps");
}

// The file's time as the dialog shows it, "YYYY-MM-DD, hh:mm:ss" in local time.
QDateTime ShownTime(const QString& text) {
    // Text in another form gives an invalid QDateTime. The pattern has no fractions of a second,
    // so the result is a whole second and callers have to allow for that.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd, hh:mm:ss"));
}

// Collects the names in row order, so a test can compare the whole selection at once and also
// notice a row that should have been deselected.
QStringList SelectedRows(CListWnd& list) {
    QStringList rows;
    for (int row = 0; row < list.List()->RowCount(); ++row) {
        if (list.List()->IsRowSelected(row)) {
            rows << list.List()->Row(row)->text(CItemList::kName);
        }
    }
    return rows;
}

// An encoder that converts nothing and runs until stopped; pauses are recorded.
class HeldEncoder : public CEncoder {
public:
    // Returns at once with the state set to running. No thread or timer changes the state
    // afterwards, so a task stays where the manager's calls put it and its state can be compared
    // without waiting.
    int Start(const EncoderJob&) override {
        state_ = kEncoderRunning;
        return 0;
    }
    void Stop() override { state_ = kEncoderStopped; }
    int Pause() override {
        state_ = kEncoderPaused;
        return 0;
    }
    int Resume() override {
        state_ = kEncoderRunning;
        return 0;
    }
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Every test builds its own TaskListFixture, but g_background and
// g_maxTasks belong to the process, so the tests that change them set them again before they end.
class MediaDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void propertiesOfAVideoAndOfAnAudioOnlyFile();
    void pictureSizeIsTheDisplayedSize_data();
    void pictureSizeIsTheDisplayedSize();
    void previousAndNextStepThroughTheListAndEnableAtItsEnds();
    void optionsCancelKeepsTheSettingsButTheDefaultSnapshotFolder();
    void optionsOkStoresOnlyTheVisitedPages();
    void optionsOkCreatesTheSnapshotFolderOrRefuses();
    void postActionOutOfRangeIsClamped_data();
    void postActionOutOfRangeIsClamped();
    void taskLimitAppliesAtOnce();
};

void MediaDialogsTest::propertiesOfAVideoAndOfAnAudioOnlyFile() {
    TaskListFixture fixture;
    test::ClipSpec hd;
    hd.width = 1280;
    hd.height = 720;
    hd.seconds = 1.0;
    hd.video_codec = "mpeg4";
    hd.sample_rate = 48000;
    hd.channels = 2;
    test::ClipSpec tone;
    tone.video_codec.clear();
    tone.seconds = 1.0;
    tone.sample_rate = 22050;
    tone.channels = 1;
    CListWnd& list = *fixture.frame().ListWnd();
    // One second of slack on both sides of the writing. The dialog shows whole seconds, so a file
    // written at 10:00:05.8 reads as 10:00:05, which is earlier than the moment the test started
    // writing.
    const QDateTime beforeWriting = QDateTime::currentDateTime().addSecs(-1);
    const QString video = WriteClip(fixture, "hd.mp4", hd);
    const QDateTime afterWriting = QDateTime::currentDateTime().addSecs(1);
    // The rates the container declares, read with the libraries.
    const test::ProbeResult probe = test::Probe(video.toStdString());
    // Both streams must be there before the next lines dereference what Find returns.
    QVERIFY(probe.opened && probe.Find(AVMEDIA_TYPE_VIDEO) != nullptr && probe.Find(AVMEDIA_TYPE_AUDIO) != nullptr);
    const int64_t videoRate = probe.Find(AVMEDIA_TYPE_VIDEO)->bit_rate;
    const int64_t audioRate = probe.Find(AVMEDIA_TYPE_AUDIO)->bit_rate;
    // The two rates have to differ, otherwise a dialog that swapped the video and audio rates
    // would still pass.
    QVERIFY(videoRate > 0 && audioRate > 0 && videoRate != audioRate);
    const auto bytes = static_cast<double>(std::filesystem::file_size(video.toStdString()));
    // Keeps the size in the range where two decimals and KB are expected: 51200 bytes, for
    // example, would read "50.00 KB".
    QVERIFY(bytes >= 1024 && bytes < 1000 * 1024);
    QCOMPARE(list.AddPaths({video}), 1);
    QCOMPARE(list.AddPaths({WriteClip(fixture, "tone.m4a", tone)}), 1);
    // New rows come checked and selected.
    list.List()->clearSelection();
    // The properties command is enabled for exactly one selected row, so the selection is narrowed
    // to the video.
    list.List()->SetRowSelected(0, true);

    WithPropertyDialog(fixture, [&](CPropertyDlg& dialog) {
        const CPropGeneralPage& page = *dialog.Page();
        QCOMPARE(page.FieldText(0), QStringLiteral("QuickTime / MOV"));
        QCOMPARE(page.FieldText(1), QStringLiteral("00:00:01"));
        QCOMPARE(page.FieldText(2), QString::number(bytes / 1024, 'f', 2) + QStringLiteral(" KB"));
        QCOMPARE(page.FieldText(3), video);
        const QDateTime shown = ShownTime(page.FieldText(4));
        QVERIFY2(shown >= beforeWriting && shown <= afterWriting, qPrintable(page.FieldText(4)));
        QCOMPARE(page.FieldText(5), QStringLiteral("mpeg4 + yuv420p"));
        QCOMPARE(page.FieldText(6), BitRateText(videoRate));
        QVERIFY(page.FieldText(6).contains(QLatin1Char(',')));  // thousands are separated
        QCOMPARE(page.FieldText(7), QStringLiteral("1280*720 pixels"));
        QCOMPARE(page.FieldText(8), QStringLiteral("25.00 fps"));
        QCOMPARE(page.FieldText(9), QStringLiteral("aac + fltp"));
        QCOMPARE(page.FieldText(10), BitRateText(audioRate));
        // Matches the fltp format above, whose samples are 32-bit floats.
        QCOMPARE(page.FieldText(11), QStringLiteral("32"));
        QCOMPARE(page.FieldText(12), QStringLiteral("48000 Hz"));
        QCOMPARE(page.FieldText(13), QStringLiteral("2"));
        QVERIFY(page.Field(0)->isReadOnly());

        // Steps to the sound-only file in the second row. The page reference taken at the top is
        // read again below, so the dialog is expected to refill the same page and not to build a
        // new one.
        dialog.ShowNext();
        // Items 5 to 8 describe the picture. They must be emptied for a file without video, or the
        // values of the clip shown before would linger.
        for (int item = 5; item <= 8; ++item) {
            QVERIFY2(page.FieldText(item).isEmpty(), qPrintable(page.FieldText(item)));
        }
        QCOMPARE(page.FieldText(9), QStringLiteral("aac + fltp"));
        QCOMPARE(page.FieldText(12), QStringLiteral("22050 Hz"));
        QCOMPARE(page.FieldText(13), QStringLiteral("1"));
    });
}

void MediaDialogsTest::pictureSizeIsTheDisplayedSize_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("turn");
    QTest::addColumn<int>("aspectNum");
    QTest::addColumn<int>("aspectDen");
    QTest::addColumn<QString>("expected");
    // A quarter turn swaps the sides: 640*360 is seen as 360*640.
    QTest::newRow("portrait phone clip") << 640 << 360 << 90.0 << 0 << 0
                                         << QStringLiteral("360*640 pixels (stored 640*360)");
    // The width is stretched by the pixel aspect and the height stays: 720 * 64 / 45 = 1024.
    QTest::newRow("16:9 PAL disc") << 720 << 576 << 0.0 << 64 << 45 << QStringLiteral("1024*576 pixels (stored 720*576)");
    // With 1:1 pixels and no turn the shown and stored sizes agree, so the part in brackets is
    // absent.
    QTest::newRow("square pixels") << 320 << 240 << 0.0 << 1 << 1 << QStringLiteral("320*240 pixels");
}

// Stored pictures turned by a display matrix or made of non-square pixels show the size
// a viewer sees, and the stored size beside it.
void MediaDialogsTest::pictureSizeIsTheDisplayedSize() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, turn);
    QFETCH(int, aspectNum);
    QFETCH(int, aspectDen);
    QFETCH(QString, expected);
    TaskListFixture fixture;
    test::ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.seconds = 0.2;
    spec.audio_codec.clear();
    spec.display_turn = turn;
    spec.sample_aspect_num = aspectNum;
    spec.sample_aspect_den = aspectDen;
    CListWnd& list = *fixture.frame().ListWnd();
    // The count of one also catches a clip that could not be written, before the dialog is opened
    // on it.
    QCOMPARE(list.AddPaths({WriteClip(fixture, "shown.mp4", spec)}), 1);
    list.List()->clearSelection();
    list.List()->SetRowSelected(0, true);

    WithPropertyDialog(fixture, [&](CPropertyDlg& dialog) { QCOMPARE(dialog.Page()->FieldText(7), expected); });
}

void MediaDialogsTest::previousAndNextStepThroughTheListAndEnableAtItsEnds() {
    TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    // Added one at a time, which fixes the rows as a, b, c; the indexes and names below rely on
    // that order.
    for (const QString& path : fixture.MakeClips({"a.mp4", "b.mp4", "c.mp4"})) {
        QCOMPARE(list.AddPaths({path}), 1);
    }
    list.List()->clearSelection();
    // The command is disabled with no row selected and with two, and enabled once a single row is
    // left.
    QVERIFY(!list.IsCommandEnabled(cmd::kProperty));
    list.List()->SetRowSelected(0, true);
    list.List()->SetRowSelected(1, true);
    QVERIFY(!list.IsCommandEnabled(cmd::kProperty));
    // Leaves row 1 selected, the middle one, so the dialog opens with a neighbour on either side.
    list.List()->SetRowSelected(0, false);
    QVERIFY(list.IsCommandEnabled(cmd::kProperty));

    WithPropertyDialog(fixture, [&](CPropertyDlg& dialog) {
        QCOMPARE(dialog.Index(), 1);
        QVERIFY(dialog.PreviousButton()->isEnabled());
        QVERIFY(dialog.NextButton()->isEnabled());
        dialog.NextButton()->click();
        QCOMPARE(dialog.Index(), 2);
        QVERIFY(dialog.Page()->FieldText(3).endsWith(QLatin1String("c.mp4")));
        QVERIFY(!dialog.NextButton()->isEnabled());
        // Stepping in the dialog moves the selection in the list behind it as well, and the
        // earlier row is deselected.
        QCOMPARE(SelectedRows(list), QStringList{"c.mp4"});
        // Two steps back from index 2, through 1 to 0, to reach the other end.
        dialog.PreviousButton()->click();
        dialog.PreviousButton()->click();
        QCOMPARE(dialog.Index(), 0);
        QVERIFY(!dialog.PreviousButton()->isEnabled());
        QVERIFY(dialog.NextButton()->isEnabled());
        QCOMPARE(SelectedRows(list), QStringList{"a.mp4"});
        QVERIFY(dialog.Page()->FieldText(3).endsWith(QLatin1String("a.mp4")));
    });

    // A single task disables both.
    QVERIFY(fixture.frame().Commands().Execute(cmd::kEmpty));
    // The list was emptied just before, so this row is both the first and the last.
    QCOMPARE(list.AddPaths({fixture.MakeClips({"only.mp4"}).front()}), 1);
    WithPropertyDialog(fixture, [&](CPropertyDlg& dialog) {
        QVERIFY(!dialog.PreviousButton()->isEnabled());
        QVERIFY(!dialog.NextButton()->isEnabled());
    });
}

void MediaDialogsTest::optionsCancelKeepsTheSettingsButTheDefaultSnapshotFolder() {
    TaskListFixture fixture;
    AppSettings& settings = fixture.core().settings();
    // An empty folder makes the sheet fill in a default one, which is the only setting this test
    // expects to change.
    settings.snap_path.clear();
    const AppSettings before = settings;
    // Points the default pictures folder at the test's own directory. It is needed only while the
    // sheet is constructed, so it is removed right after and does not reach later tests.
    setenv("XDG_PICTURES_DIR", fixture.folder().dir().path().c_str(), 1);
    CConfigSheet sheet(settings, fixture.core().languages(), fixture.frame().Tasks(), &fixture.frame());
    unsetenv("XDG_PICTURES_DIR");
    QCOMPARE(sheet.windowTitle(), QStringLiteral("Options"));
    QCOMPARE(sheet.Tabs()->tabText(1), QStringLiteral("Conversion"));
    CConfigGeneralPage& general = *sheet.GeneralPage();
    QCOMPARE(general.FolderEdit()->text(), QString::fromStdString(fixture.folder().dir().path().string()));
    general.TrayCheck()->setChecked(!before.istray);
    // An edited folder must be dropped on cancel: the last comparison expects the default, not
    // this text.
    general.FolderEdit()->setText(QStringLiteral("/nowhere"));
    // The conversion page does not exist until its tab is opened, so this has to come before
    // ConvertPage() is dereferenced.
    sheet.Tabs()->setCurrentIndex(1);
    sheet.ConvertPage()->TaskCountList()->setCurrentIndex(0);
    sheet.reject();
    QCOMPARE(settings.istray, before.istray);
    QCOMPARE(settings.max_tasks, before.max_tasks);
    // The default was stored when the sheet was built, not on OK, so it survives the cancel.
    QCOMPARE(settings.snap_path, fixture.folder().dir().path().string());
}

void MediaDialogsTest::optionsOkStoresOnlyTheVisitedPages() {
    TaskListFixture fixture;
    AppSettings& settings = fixture.core().settings();
    // Starting values that differ from what is chosen later, so that a stored change can be told
    // from an untouched setting.
    settings.background = false;
    settings.max_tasks = 3;
    {
        CConfigSheet sheet(settings, fixture.core().languages(), fixture.frame().Tasks(), &fixture.frame());
        QVERIFY(sheet.ConvertPage() == nullptr);
        sheet.GeneralPage()->MenuCheck()->setChecked(true);
        sheet.GeneralPage()->UpdateCheck()->setChecked(false);
        sheet.accept();
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        // Accepting must not create the unvisited page either; its settings are left as they were.
        QVERIFY(sheet.ConvertPage() == nullptr);
    }
    QVERIFY(settings.showmenu);
    QVERIFY(!settings.autoupdate);
    QCOMPARE(settings.max_tasks, 3);

    CConfigSheet sheet(settings, fixture.core().languages(), fixture.frame().Tasks(), &fixture.frame());
    sheet.Tabs()->setCurrentIndex(1);
    CConfigConvertPage& convert = *sheet.ConvertPage();
    QCOMPARE(convert.TaskCountList()->count(), 9);
    // Entry i stands for i + 1 tasks, so the stored 3 selects index 2 of the nine.
    QCOMPARE(convert.TaskCountList()->currentText(), QStringLiteral("3"));
    convert.BackgroundCheck()->setChecked(true);
    convert.DeleteCheck()->setChecked(false);
    QVERIFY(convert.DeinterlaceCheck()->isChecked());
    convert.DeinterlaceCheck()->setChecked(false);
    QVERIFY(convert.CopyStreamsCheck()->isChecked());
    QCOMPARE(convert.CopyStreamsCheck()->text(),
             QStringLiteral("Copy streams that already fit (faster, no quality loss)"));
    convert.CopyStreamsCheck()->setChecked(false);
    // Index 4 is the entry for five tasks, checked below in both the settings and the running
    // limit.
    convert.TaskCountList()->setCurrentIndex(4);
    convert.PostActionList()->setCurrentIndex(1);
    sheet.accept();
    QVERIFY(settings.background);
    // OK also updates the process-wide flags, so the new values count without a restart.
    QVERIFY(g_background.load());
    QVERIFY(!settings.del_uncompleted);
    QVERIFY(!settings.deinterlace);
    QVERIFY(!settings.copy_streams);
    QCOMPARE(settings.max_tasks, 5);
    QCOMPARE(g_maxTasks.load(), 5);
    QCOMPARE(settings.action_completed, 1);
    // These globals outlive the fixture, so they are set back for the tests that follow in the
    // same process.
    g_background = false;
    g_maxTasks = 3;
}

void MediaDialogsTest::optionsOkCreatesTheSnapshotFolderOrRefuses() {
    TaskListFixture fixture;
    AppSettings& settings = fixture.core().settings();
    // Neither "a" nor "b" exists yet, so the dialog has to create the whole chain of folders.
    const std::filesystem::path nested = fixture.folder().dir() / "a" / "b" / "shots";
    {
        CConfigSheet sheet(settings, fixture.core().languages(), fixture.frame().Tasks(), &fixture.frame());
        sheet.GeneralPage()->FolderEdit()->setText(QString::fromStdString(nested.string()));
        sheet.accept();
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
    }
    QVERIFY(std::filesystem::is_directory(nested));
    QCOMPARE(settings.snap_path, nested.string());

    // A file of that name: the dialog stays open and stores nothing of the page.
    const std::filesystem::path file = fixture.folder().dir() / "taken";
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the dialog tries to use its name as a folder.
    std::ofstream(file) << "x";
    const bool menu = settings.showmenu;
    CConfigSheet sheet(settings, fixture.core().languages(), fixture.frame().Tasks(), &fixture.frame());
    // Shown so that isVisible() can tell after accept() whether the dialog stayed open. The sheet
    // above was never shown, so its result was checked instead.
    sheet.show();
    sheet.GeneralPage()->FolderEdit()->setText(QString::fromStdString(file.string()));
    sheet.GeneralPage()->MenuCheck()->setChecked(!menu);
    sheet.accept();
    QVERIFY(sheet.isVisible());
    QCOMPARE(test::TakeWarning(&sheet), QString::fromStdString(fixture.core().languages().GetText("err_create_dir")));
    QCOMPARE(settings.snap_path, nested.string());
    // The menu option was valid by itself, yet it is not stored: the page is saved as a whole or
    // not at all.
    QCOMPARE(settings.showmenu, menu);
    // The refused path is left selected, so typing replaces it.
    QCOMPARE(sheet.GeneralPage()->FolderEdit()->selectedText(), QString::fromStdString(file.string()));
}

void MediaDialogsTest::postActionOutOfRangeIsClamped_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    // Values past either end show the nearest entry, 5 as 2 and -1 as 0, while 1 is within range
    // and is kept.
    QTest::newRow("above") << 5 << 2;
    QTest::newRow("below") << -1 << 0;
    QTest::newRow("exit") << 1 << 1;
}

void MediaDialogsTest::postActionOutOfRangeIsClamped() {
    QFETCH(int, stored);
    QFETCH(int, shown);
    TaskListFixture fixture;
    // Set before the sheet is built, so that the page finds the stored value when its tab is
    // opened.
    fixture.core().settings().action_completed = stored;
    CConfigSheet sheet(fixture.core().settings(), fixture.core().languages(), fixture.frame().Tasks(),
                       &fixture.frame());
    sheet.Tabs()->setCurrentIndex(1);
    QCOMPARE(sheet.ConvertPage()->PostActionList()->currentIndex(), shown);
}

void MediaDialogsTest::taskLimitAppliesAtOnce() {
    TaskListFixture fixture;
    // Hands out a HeldEncoder for every kind of job. The registry is declared before the manager
    // that is given it, and so is destroyed after it.
    EncoderRegistry registry([](EncoderKind) { return std::make_unique<HeldEncoder>(); });
    CVideoManager tasks(registry, fixture.core().settings());
    const QStringList clips = fixture.MakeClips({"1.mp4", "2.mp4", "3.mp4", "4.mp4"});
    std::vector<int> ids;
    for (const QString& clip : clips) {
        ids.push_back(tasks.AddTask(QFileInfo(clip).fileName().toStdString(), clip.toStdString(),
                                   fixture.core().currentProfile()));
        QVERIFY(ids.back() > 0);
    }
    // Reads the tasks anew on each call, in list order, so one comparison covers all four.
    const auto states = [&] {
        std::vector<int> list;
        for (const auto& task : tasks.tasks()) {
            list.push_back(task->state);
        }
        return list;
    };
    // Changes the limit the way a user does, through the dialog. The sheet is given this test's
    // manager and not the frame's, so accepting it acts on the held jobs. A count of 1 is index 0.
    const auto setLimit = [&](int count) {
        CConfigSheet sheet(fixture.core().settings(), fixture.core().languages(), tasks, &fixture.frame());
        sheet.Tabs()->setCurrentIndex(1);
        sheet.ConvertPage()->TaskCountList()->setCurrentIndex(count - 1);
        sheet.accept();
    };
    // Set before the start: with a limit of 3, the first three of the four tasks run and the last
    // is queued.
    g_maxTasks = 3;
    std::filesystem::create_directories(fixture.OutputFolder().toStdString());
    tasks.StartTasks(fixture.OutputFolder().toStdString(), ids);
    QCOMPARE(states(), (std::vector<int>{kTaskRunning, kTaskRunning, kTaskRunning, kTaskQueued}));

    setLimit(1);
    // Lowering the limit to 1 keeps the earliest task running and pauses the two after it; the
    // queued one is untouched.
    QCOMPARE(states(), (std::vector<int>{kTaskRunning, kTaskPaused, kTaskPaused, kTaskQueued}));
    // The pause has to reach the encoder itself, not just the state kept in the task.
    QCOMPARE(registry.FindEncoder(tasks.tasks()[1]->jobId)->State(), int(kEncoderPaused));

    // A higher limit starts the waiting task at once; paused ones wait for the user.
    setLimit(2);
    // One task was running under a limit of 2, which leaves one free place. It goes to the queued
    // fourth task, although the paused ones stand before it in the list.
    QCOMPARE(states(), (std::vector<int>{kTaskRunning, kTaskPaused, kTaskPaused, kTaskRunning}));
    g_maxTasks = 3;
}

}  // namespace vidmill

QTEST_MAIN(vidmill::MediaDialogsTest)
#include "MediaDialogsTest.moc"
