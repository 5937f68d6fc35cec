/*
 * Drives the parameter panel over the selected rows of a task list, checking that a choice reaches
 * every shown task and that the panel shows what the tasks hold. Selection builds a frame with
 * clips, selects them and syncs the panel. Tests then either call the panel's handlers and read
 * the tasks, or change a task directly and call Reshow before reading the panel. Dialogs are
 * replaced by functions, so that an answer or a cancel can be given without a window.
 */
#include "TaskListSupport.h"
#include "catalogue/Parameters.h"
#include "jobs/VideoManager.h"
#include "panels/CItemList.h"
#include "panels/CListWnd.h"
#include "panels/CParamWnd.h"
#include "controls/VolumeSpin.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

namespace vidmill {

namespace {

std::string Value(const VideoTask& task, const char* key) {
    for (const SubParameters& param : task.profile.parameters) {
        if (param.key == key) {
            return param.value;
        }
    }
    return "<none>";
}

QStringList Entries(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) {
        entries << list->itemText(i);
    }
    return entries;
}

// A frame with rows for the clips, all of them selected and shown in the panel.
struct Selection {
    explicit Selection(int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            names.push_back("clip" + std::to_string(i) + ".mp4");
        }
        list.AddPaths(fixture.MakeClips(names));
        list.SelectAll();
        list.SyncSelection();
    }
    // Finds the task through the id stored in the row at each call. The row has to exist and still
    // have a task, as both results are dereferenced.
    VideoTask& Task(int row) { return *list.Tasks().FindTask(list.List()->Row(row)->data.taskId); }
    // A change written straight into a task is not seen by the panel until the selection is synced
    // again.
    void Reshow() {
        list.SyncSelection();
    }

    // Has to stay the first member: list and params are references taken from it, and members are
    // initialised in the order they are declared.
    test::TaskListFixture fixture;
    CListWnd& list = *fixture.frame().ListWnd();
    CParamWnd& params = *fixture.frame().ParamWnd();
};

}  // namespace

class ParamPanelTest : public QObject {
    Q_OBJECT
private slots:
    void nothingShownDisablesTheControls();
    void twoTasksWithDifferentVideoQuality();
    void qualityFromTheTargetList();
    void splitPresetsAndCustomEntries_data();
    void splitPresetsAndCustomEntries();
    void splitCancelKeepsTheSetting();
    void frameSizeAutoAndCustom();
    void customEntriesShownWhole();
    void subtitleChoices();
    void volumeSpinAndTypedValue();
    void threeStateAspect();
    void panelComesBackWhenTheTaskStops();
};

void ParamPanelTest::nothingShownDisablesTheControls() {
    test::TaskListFixture fixture;
    CParamWnd& params = *fixture.frame().ParamWnd();
    QVERIFY(!params.FrameSizeList()->isEnabled());
    QVERIFY(!params.Volume()->isEnabled());
    QVERIFY(!params.AspectBox()->isEnabled());
    // Entry 0 is no split, 8 asks for a size and 9 for a time; the entries between are presets
    // such as 700 MB at 3.
    QCOMPARE(Entries(params.SplitList()).size(), 10);
    QCOMPARE(params.VideoQualityList()->currentText(), QStringLiteral("Normal"));
    QCOMPARE(Entries(params.SubtitleList()), (QStringList{"Auto", "None", "Browse..."}));
}

void ParamPanelTest::twoTasksWithDifferentVideoQuality() {
    Selection s(2);
    SetListParameterByIndex(s.Task(0).profile, "vb", 0);
    SetListParameterByIndex(s.Task(1).profile, "vb", 3);
    // Level 4 belongs to neither task, so finding it again after Reshow shows that the mixed value
    // left the list alone.
    s.params.VideoQualityList()->setCurrentIndex(4);
    s.Reshow();
    // Mixed: the list keeps the level it showed.
    QCOMPARE(s.params.VideoQualityList()->currentIndex(), 4);
    // A parameter on which the tasks differ still has its place in the merged profile.
    QCOMPARE(s.params.Merged().profile.parameters.size(), s.Task(0).profile.parameters.size());
    // The profile's video quality list holds quantiser levels (2, 3, 4, 6, 8 from highest).
    s.params.OnVideoQualityChosen(1);
    // The parameter is named "vb" but stored under the key "qscale": level 1 is the second step,
    // 3, and both tasks get it.
    QCOMPARE(Value(s.Task(0), "qscale"), std::string("3"));
    QCOMPARE(Value(s.Task(1), "qscale"), std::string("3"));
    QCOMPARE(s.params.VideoQualityList()->currentIndex(), 1);
    // A value off the list shows as a custom entry with the value as it is.
    SetParameterByKey(s.Task(0).profile, "qscale", "5");
    // The tasks now hold 5 and 3, so the second is deselected; together they would count as mixed
    // and show no custom entry.
    s.list.List()->clearSelection();
    s.list.List()->SetRowSelected(0, true);
    s.Reshow();
    QCOMPARE(s.params.VideoQualityList()->currentText(), QStringLiteral("Custom - (5)"));
}

void ParamPanelTest::qualityFromTheTargetList() {
    Selection s(1);
    ConvertSetting profile = s.Task(0).profile;
    // A profile without "vb" but with "target" lists the target texts.
    SubParameters* vb = nullptr;
    for (SubParameters& param : profile.parameters) {
        // Keeps the last match, or stays null. The pointer leads into the vector, so it has to be
        // used before the push_back below, which may move the elements.
        vb = param.name == "vb" ? &param : vb;
    }
    if (vb != nullptr) {
        // Key and name are both changed, so that neither lookup finds the quality parameter any
        // more and the panel has to turn to "target".
        vb->key = "b_unused";
        vb->name = "unused";
    }
    SubParameters target;
    target.name = "target";
    target.group = "normal";
    target.key = "target";
    target.type = "list";
    target.stepList = {"pal-dvd", "ntsc-dvd"};
    target.displayList = {"PAL", "NTSC"};
    // The value is one of the steps, not a display text. It is the second step, so the list shows
    // the second text, "NTSC".
    target.value = "ntsc-dvd";
    profile.parameters.push_back(target);
    s.Task(0).profile = profile;
    s.Reshow();
    QCOMPARE(Entries(s.params.VideoQualityList()), (QStringList{"PAL", "NTSC"}));
    QCOMPARE(s.params.VideoQualityList()->currentIndex(), 1);
    // The other way round, the choice stores the step "pal-dvd" and not the text "PAL".
    s.params.OnVideoQualityChosen(0);
    QCOMPARE(Value(s.Task(0), "target"), std::string("pal-dvd"));
}

// The typed value counts only for entries 8 and 9. Sizes are stored in bytes under "fs", 1 MB
// being 1048576, so 1.5 MB gives 1572864; times are stored in seconds under "t", so 1.5 min gives
// 90.
void ParamPanelTest::splitPresetsAndCustomEntries_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("typed");
    QTest::addColumn<QString>("fs");
    QTest::addColumn<QString>("t");
    QTest::addColumn<QString>("shown");
    QTest::newRow("700 MB") << 3 << 0.0 << "734003200" << "" << "700 MB";
    QTest::newRow("no split") << 0 << 0.0 << "" << "" << "Don't split";
    QTest::newRow("10 minutes") << 9 << 10.0 << "" << "600" << "Split by time - 10 min";
    QTest::newRow("2000 MB") << 8 << 2000.0 << "2097152000" << "" << "Split by size - 2000 MB";
    // 4096 * 1048576 is 2^32, one more than an unsigned 32-bit number can hold.
    QTest::newRow("4096 MB, beyond 32 bits") << 8 << 4096.0 << "4294967296" << "" << "Split by size - 4096 MB";
    QTest::newRow("1.5 MB") << 8 << 1.5 << "1572864" << "" << "Split by size - 1.5 MB";
    // Below one unit the entry shows what the task uses, not a 0 that reads as no split.
    QTest::newRow("half a megabyte") << 8 << 0.5 << "524288" << "" << "Split by size - 0.5 MB";
    QTest::newRow("half a minute") << 9 << 0.5 << "" << "30" << "Split by time - 0.5 min";
    QTest::newRow("90 seconds") << 9 << 1.5 << "" << "90" << "Split by time - 1.5 min";
}

void ParamPanelTest::splitPresetsAndCustomEntries() {
    QFETCH(int, index);
    QFETCH(double, typed);
    QFETCH(QString, fs);
    QFETCH(QString, t);
    QFETCH(QString, shown);
    Selection s(2);
    CParamWnd::Dialogs dialogs;
    dialogs.splitValue = [&](int) -> std::optional<double> { return typed; };
    s.params.SetDialogs(dialogs);
    // Start from the other kind of split, so that the choice must empty it.
    SetParameterByKey(s.Task(0).profile, index == 9 ? "fs" : "t", "123");
    SetParameterByKey(s.Task(1).profile, index == 9 ? "fs" : "t", "123");
    s.Reshow();
    s.params.OnSplitChosen(index);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(QString::fromStdString(Value(s.Task(row), "fs")), fs);
        QCOMPARE(QString::fromStdString(Value(s.Task(row), "t")), t);
    }
    QCOMPARE(s.params.SplitList()->currentText(), shown);
}

void ParamPanelTest::splitCancelKeepsTheSetting() {
    Selection s(1);
    CParamWnd::Dialogs dialogs;
    // An empty optional stands for a cancelled dialog.
    dialogs.splitValue = [](int) -> std::optional<double> { return std::nullopt; };
    s.params.SetDialogs(dialogs);
    s.params.OnSplitChosen(3);
    // Imitates a user's pick, where the box already shows the entry when the handler runs. The
    // cancel therefore has to move the box back to 700 MB as well as leave the task alone.
    s.params.SplitList()->setCurrentIndex(9);
    s.params.OnSplitChosen(9);
    QCOMPARE(Value(s.Task(0), "fs"), std::string("734003200"));
    QCOMPARE(s.params.SplitList()->currentText(), QStringLiteral("700 MB"));
}

void ParamPanelTest::frameSizeAutoAndCustom() {
    Selection s(1);
    QComboBox* sizes = s.params.FrameSizeList();
    QCOMPARE(sizes->itemText(0), QStringLiteral("Auto"));
    QCOMPARE(sizes->itemText(sizes->count() - 1), QStringLiteral("Custom..."));
    QCOMPARE(sizes->currentIndex(), 0);
    QSize asked;
    CParamWnd::Dialogs dialogs;
    // Records the size the dialog is opened with; it should be the current 720x480 and not a fixed
    // default.
    dialogs.frameSize = [&](const QSize& start) -> std::optional<QSize> {
        asked = start;
        return QSize(123, 77);
    };
    s.params.SetDialogs(dialogs);
    s.params.OnFrameSizeChosen(2);
    QCOMPARE(Value(s.Task(0), "s"), std::string("720x480"));
    s.params.OnFrameSizeChosen(sizes->count() - 1);
    QCOMPARE(asked, QSize(720, 480));
    QCOMPARE(Value(s.Task(0), "s"), std::string("123x77"));
    QCOMPARE(sizes->currentText(), QStringLiteral("Custom - (123x77)"));
    // The output size estimate follows the parameters.
    const QString estimate = s.list.List()->Row(0)->text(CItemList::kOutputSize);
    // Only the quality changes here, so a different text in the output size column can come from
    // nothing else.
    s.params.OnVideoQualityChosen(0);
    QVERIFY(s.list.List()->Row(0)->text(CItemList::kOutputSize) != estimate);
}

// A custom entry (a frame size, a subtitle path) fits the popup whole, and the box's
// tooltip holds it whole.
void ParamPanelTest::customEntriesShownWhole() {
    Selection s(1);
    CParamWnd::Dialogs dialogs;
    dialogs.frameSize = [](const QSize&) -> std::optional<QSize> { return QSize(1234, 5678); };
    const QString path = QStringLiteral("/data/ann/Videos/Subtitles for the holidays/summer 2024/beach day.en.srt");
    dialogs.subtitleFile = [&](const QString&) { return path; };
    s.params.SetDialogs(dialogs);
    QComboBox* sizes = s.params.FrameSizeList();
    s.params.OnFrameSizeChosen(sizes->count() - 1);
    s.params.OnSubtitleChosen(2);
    QCOMPARE(sizes->currentText(), QStringLiteral("Custom - (1234x5678)"));
    QCOMPARE(s.params.SubtitleList()->currentText(), path);
    for (QComboBox* list : {sizes, s.params.SubtitleList()}) {
        const QString text = list->currentText();
        QCOMPARE(list->toolTip(), text);
        // The width has to be greater than the text's own, not equal to it, as the popup needs
        // some room besides the text.
        QVERIFY2(list->view()->minimumWidth() > list->view()->fontMetrics().horizontalAdvance(text), qPrintable(text));
    }
}

void ParamPanelTest::subtitleChoices() {
    Selection s(3);
    // Captured by reference, so emptying it later turns the same function into a cancelled dialog.
    QString offered = QStringLiteral("/subs/movie.srt");
    CParamWnd::Dialogs dialogs;
    QString startedIn;
    dialogs.subtitleFile = [&](const QString& folder) {
        startedIn = folder;
        return offered;
    };
    s.params.SetDialogs(dialogs);
    s.params.OnSubtitleChosen(2);
    QCOMPARE(s.params.SubtitleList()->currentText(), offered);
    // Browsing starts in the folder of the first shown task's source.
    QCOMPARE(startedIn, QFileInfo(QString::fromStdString(s.Task(0).path)).absolutePath());
    QVERIFY(!startedIn.isEmpty());
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(s.Task(row).subtitleChoice, 2);
        QCOMPARE(s.Task(row).subtitlePath, offered.toStdString());
    }
    // Browsing and cancelling restores the previous entry.
    offered.clear();
    // Puts the box on "Browse..." first, as a pick would, so that the return to the path entry is
    // a real change. That entry is at index 3, behind the three fixed ones.
    s.params.SubtitleList()->setCurrentIndex(2);
    s.params.OnSubtitleChosen(2);
    QCOMPARE(s.params.SubtitleList()->currentIndex(), 3);
    QCOMPARE(s.Task(0).subtitlePath, std::string("/subs/movie.srt"));
    // One task with another file: nothing selected.
    s.Task(1).subtitlePath = "/subs/other.srt";
    s.Reshow();
    QCOMPARE(s.params.SubtitleList()->currentIndex(), -1);
    // Choosing "None" also empties the stored path, so the file of an earlier choice does not
    // linger in the task.
    s.params.OnSubtitleChosen(1);
    QCOMPARE(s.Task(1).subtitleChoice, 1);
    QCOMPARE(s.Task(1).subtitlePath, std::string());
    QCOMPARE(s.params.SubtitleList()->currentText(), QStringLiteral("None"));
}

void ParamPanelTest::volumeSpinAndTypedValue() {
    Selection s(2);
    VolumeSpin* volume = s.params.Volume();
    QCOMPARE(volume->Text(), QStringLiteral("0"));
    volume->SetText(QStringLiteral("195"));
    // The steps stop at the ends of the range: 195 + 10 gives 200 and, below, -95 - 10 gives -100.
    volume->stepBy(10);
    QCOMPARE(volume->Text(), QStringLiteral("200"));
    volume->SetText(QStringLiteral("-95"));
    volume->stepBy(-10);
    QCOMPARE(volume->Text(), QStringLiteral("-100"));
    // Typed beyond the spin's range, applied when the edit loses the focus.
    s.fixture.frame().show();
    // The typed value is applied when the focus leaves the edit, and focus moves only in a window
    // that is shown and active.
    QVERIFY(QTest::qWaitForWindowExposed(&s.fixture.frame()));
    s.fixture.frame().activateWindow();
    volume->setFocus();
    volume->SetText(QString());
    QTest::keyClicks(volume, QStringLiteral("300"));
    s.list.List()->setFocus();
    // Waits for the value, since the focus change may be handled later. The 300 is stored as
    // typed, although the steps end at 200.
    QTRY_COMPARE(Value(s.Task(0), "vol"), std::string("300"));
    QCOMPARE(Value(s.Task(1), "vol"), std::string("300"));
}

void ParamPanelTest::threeStateAspect() {
    Selection s(2);
    // The other task still keeps its aspect, so the two differ and the box turns to its third
    // state.
    s.Task(1).keepAspect = 0;
    s.Reshow();
    QCOMPARE(s.params.AspectBox()->checkState(), Qt::PartiallyChecked);
    // The mixed box counts as unchecked: a click leaves every task not keeping its aspect.
    s.params.AspectBox()->click();
    QCOMPARE(s.params.AspectBox()->checkState(), Qt::Unchecked);
    QCOMPARE(s.Task(0).keepAspect, 0);
    QCOMPARE(s.Task(1).keepAspect, 0);
    s.params.AspectBox()->click();
    QCOMPARE(s.params.AspectBox()->checkState(), Qt::Checked);
    QCOMPARE(s.Task(0).keepAspect, 1);
    QCOMPARE(s.Task(1).keepAspect, 1);
    s.params.AspectBox()->click();
    QCOMPARE(s.Task(1).keepAspect, 0);
    QCOMPARE(s.params.AspectBox()->checkState(), Qt::Unchecked);
}

// A running task greys the panel; once it has stopped (by Stop, or its job ended on a
// tick) the panel can be used again without selecting anew.
void ParamPanelTest::panelComesBackWhenTheTaskStops() {
    Selection s(1);
    QVERIFY(s.params.FrameSizeList()->isEnabled());
    // The three ways a task can end, as plain functions, so that each goes through the same steps
    // below.
    const std::vector<void (*)(CListWnd&)> ends = {[](CListWnd& list) { list.StopSelected(); },
                                                   [](CListWnd& list) { list.StopChecked(); },
                                                   [](CListWnd& list) { list.OnProgressTimer(); }};
    for (const auto end : ends) {
        // The state is set by hand and no job is behind it. Each round starts from running again,
        // so the panel is greyed anew and the next way is tested by itself.
        s.Task(0).state = kTaskRunning;
        s.Reshow();
        QVERIFY(!s.params.FrameSizeList()->isEnabled());
        QVERIFY(s.list.SelectionBusy());
        s.Task(0).state = kTaskStopped;  // the job has been released
        // No Reshow follows: the call itself has to notice the stopped task and enable the panel.
        end(s.list);
        QVERIFY(s.params.FrameSizeList()->isEnabled());
        QVERIFY(s.params.AspectBox()->isEnabled());
    }
}

}  // namespace vidmill

QTEST_MAIN(vidmill::ParamPanelTest)
#include "ParamPanelTest.moc"
