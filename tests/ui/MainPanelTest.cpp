/*
 * Tests CMainWnd, the panel with the output folder box and the profile chooser. Folder tests
 * prepare or read the OutputDir keys of Vidmill.ini, type into the box and compare the history
 * list, the output_path setting and the stored keys, which have to agree. Profile tests pick an
 * entry by index or by simulated mouse and check that the choice reaches the label, the settings,
 * the current profile and the IProfileTarget given to the panel. The last two use a whole
 * CMainFrame to check the wiring between panel and frame.
 */
#include "UiTestSupport.h"
#include "app/IniFile.h"
#include "catalogue/Catalogue.h"
#include "frame/CMainFrame.h"
#include "frame/CommandTable.h"
#include "i18n/LangMgr.h"
#include "panels/CMainWnd.h"
#include "panels/ChooserButton.h"
#include "panels/ProfileTarget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vidmill {

namespace {

// Stands in for the task list: records the profiles handed to the selection.
class RecordingTarget : public IProfileTarget {
public:
    // Names are kept in call order, so the list shows both which profile was applied and how
    // often.
    void ApplyProfileToSelection(const ConvertSetting& profile) override { applied.push_back(profile.name); }
    std::vector<std::string> applied;
};

// Opens Vidmill.ini anew for each call, so the result is what was stored and not what a panel
// holds in memory. A key that is missing reads as an empty string, which the tests use to see that
// nothing was stored there.
std::string HistoryKey(const test::UiProgramFolder& folder, int index) {
    return IniFile(folder.dir() / "Vidmill.ini").GetString("OutputDir", std::to_string(index));
}

}  // namespace

class MainPanelTest : public QObject {
    Q_OBJECT
private slots:
    void historyKeepsExistingFoldersUpToTheFirstGap();
    void withoutHistoryTheVideosFolderComesFirst();
    void validation_data();
    void validation();
    void onlyTheFirstTenFoldersAreStored();
    void leavingTheBoxChecksTheFolder();
    void chooserLabelAndLanguage();
    void choosingAProfileAppliesItToTheSelection();
    void choosingFromTheFrameReachesTheCurrentProfile();
    void panelButtonsAreFrameCommands();
};

void MainPanelTest::historyKeepsExistingFoldersUpToTheFirstGap() {
    test::UiProgramFolder folder;
    const std::filesystem::path a = folder.dir() / "a";
    const std::filesystem::path b = folder.dir() / "b";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    std::filesystem::create_directories(folder.dir() / "after-gap");
    IniFile ini(folder.dir() / "Vidmill.ini");
    // "." names a folder, but relative to wherever the program happens to run.
    const std::string entries[] = {a.string(), (folder.dir() / "gone").string(), ".", a.string(), b.string(), "",
                                   (folder.dir() / "after-gap").string()};
    // The keys are "0" to "6". The panel walks them in order: "gone" does not exist, "." is
    // relative, the second a is a duplicate, and the empty key 5 ends the list before after-gap is
    // reached.
    for (size_t i = 0; i < std::size(entries); ++i) {
        ini.WriteString("OutputDir", std::to_string(i), entries[i]);
    }
    VidmillCore& core = folder.StartCore("<output_path>/somewhere/else</output_path>");
    RecordingTarget target;
    CMainWnd panel(core, target, nullptr);
    QCOMPARE(panel.History(), (std::vector<std::string>{a.string(), b.string()}));
    QCOMPARE(panel.FolderBox()->count(), 2);
    QCOMPARE(panel.OutputFolder(), QString::fromStdString(a.string()));
    // The first history entry wins over the output_path given in the settings, which is replaced
    // by it.
    QCOMPARE(core.settings().output_path, a.string());
}

// With no OutputDir keys the history is not left empty: it starts with the videos folder, which
// also becomes the output_path setting.
void MainPanelTest::withoutHistoryTheVideosFolderComesFirst() {
    test::UiProgramFolder folder;  // the videos folder of the test is its program folder
    VidmillCore& core = folder.StartCore();
    RecordingTarget target;
    CMainWnd panel(core, target, nullptr);
    QCOMPARE(panel.History(), std::vector<std::string>{folder.dir().path().string()});
    QCOMPARE(core.settings().output_path, folder.dir().path().string());
}

void MainPanelTest::validation_data() {
    QTest::addColumn<QString>("typed");     // "@" stands for the test's folder
    QTest::addColumn<QString>("expected");  // the folder that ends up first; "" when refused
    QTest::newRow("existing folder") << "@" << "@";
    QTest::newRow("new folder with parents") << "@/new/deeper/out" << "@/new/deeper/out";
    // Blanks around the path, doubled separators, "." parts and the last separator are all removed
    // before the folder is created and stored, so one folder cannot enter the history under
    // several spellings.
    QTest::newRow("trailing separators and dots") << "  @/x//y/./z/ " << "@/x/y/z";
    QTest::newRow("a file") << "@/file.txt" << "";
    // Creating the folder fails here because its parent is a file, whereas in the row above the
    // path exists but is not a folder. Both are refused with the same warning.
    QTest::newRow("below a file") << "@/file.txt/sub" << "";
    QTest::newRow("relative") << "videos" << "";
    QTest::newRow("empty") << "" << "";
}

void MainPanelTest::validation() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    test::UiProgramFolder folder;
    const QString root = QString::fromStdString(folder.dir().path().string());
    const std::string first = (folder.dir() / "first").string();
    std::filesystem::create_directories(first);
    test::WriteFileBytes(folder.dir() / "file.txt", "x");
    // Gives the history a known first entry before the core starts, so that a refused path has
    // something to fall back to.
    IniFile(folder.dir() / "Vidmill.ini").WriteString("OutputDir", "0", first);
    VidmillCore& core = folder.StartCore();
    RecordingTarget target;
    CMainWnd panel(core, target, nullptr);

    // Setting the text does not check it; that happens in ValidateOutputFolder.
    panel.FolderBox()->setEditText(QString(typed).replace(QLatin1Char('@'), root));
    const bool accepted = panel.ValidateOutputFolder();
    QCOMPARE(accepted, !expected.isEmpty());
    if (accepted) {
        const std::string folderPath = QString(expected).replace(QLatin1Char('@'), root).toStdString();
        QVERIFY(std::filesystem::is_directory(folderPath));
        QCOMPARE(panel.History().front(), folderPath);
        QCOMPARE(panel.OutputFolder(), QString::fromStdString(folderPath));
        QCOMPARE(core.settings().output_path, folderPath);
        QCOMPARE(HistoryKey(folder, 0), folderPath);
        // The former first entry moves down one place when a new folder goes in front.
        QCOMPARE(HistoryKey(folder, 1), folderPath == first ? std::string() : first);
        QVERIFY(test::TakeWarning(&panel).isEmpty());
    } else {
        QCOMPARE(test::TakeWarning(&panel), QString::fromStdString(core.languages().GetText("err_create_dir")));
        // The first entry comes back; nothing else changes.
        QCOMPARE(panel.OutputFolder(), QString::fromStdString(first));
        QCOMPARE(core.settings().output_path, first);
        QCOMPARE(panel.History(), std::vector<std::string>{first});
        QCOMPARE(HistoryKey(folder, 1), std::string());
    }
}

void MainPanelTest::onlyTheFirstTenFoldersAreStored() {
    test::UiProgramFolder folder;
    RecordingTarget target;
    std::vector<std::string> typed;
    {
        VidmillCore& core = folder.StartCore();
        CMainWnd panel(core, target, nullptr);
        for (int i = 0; i < 12; ++i) {
            // Each new folder goes to the front, so after the loop the history reads out11, out10
            // and so on down to out0, with the videos folder last.
            typed.push_back((folder.dir() / ("out" + std::to_string(i))).string());
            panel.FolderBox()->setEditText(QString::fromStdString(typed.back()));
            QVERIFY(panel.ValidateOutputFolder());
        }
        // Choosing an older entry again moves it up instead of adding it twice.
        panel.FolderBox()->setEditText(QString::fromStdString(typed[5]));
        QVERIFY(panel.ValidateOutputFolder());
        QCOMPARE(panel.FolderBox()->count(), 13);  // 12 typed + the videos folder
        QCOMPARE(panel.History().front(), typed[5]);
        QCOMPARE(panel.History()[1], typed[11]);
    }
    // Ten of the 13 entries are stored. typed[5] has moved to the front and is missing from its
    // old place between 6 and 4; out1, out0 and the videos folder fall off the end. The list in
    // memory is not cut.
    const std::string expected[] = {typed[5], typed[11], typed[10], typed[9], typed[8],
                                    typed[7], typed[6],  typed[4],  typed[3], typed[2]};
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(HistoryKey(folder, i), expected[i]);
    }
    QVERIFY(IniFile(folder.dir() / "Vidmill.ini").GetString("OutputDir", "10").empty());

    // A stored folder that has gone is not offered at the next start.
    std::filesystem::remove(typed[9]);
    CMainWnd next(folder.StartCore(), target, nullptr);
    // Of the ten stored folders typed[9] is dropped and the rest close up, so typed[8] follows
    // typed[10]. A folder that has gone is skipped, unlike an empty key, which ends the list.
    QCOMPARE(next.History().size(), size_t{9});
    QCOMPARE(next.History()[2], typed[10]);
    QCOMPARE(next.History()[3], typed[8]);
}

void MainPanelTest::leavingTheBoxChecksTheFolder() {
    test::UiProgramFolder folder;
    VidmillCore& core = folder.StartCore();
    RecordingTarget target;
    CMainWnd panel(core, target, nullptr);
    panel.show();
    panel.activateWindow();
    // Keyboard focus is given within an active window, and the check under test hangs on the box
    // losing it.
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    const std::string typed = (folder.dir() / "typed" / "here").string();
    panel.FolderBox()->setFocus();
    QTRY_VERIFY(panel.FolderBox()->hasFocus());
    // Selects the current folder so that the typed path replaces it instead of being added to it.
    panel.FolderBox()->lineEdit()->selectAll();
    QTest::keyClicks(panel.FolderBox()->lineEdit(), QString::fromStdString(typed));
    // Typing alone must not create anything, or every partly typed path would leave a folder
    // behind.
    QVERIFY(!std::filesystem::exists(typed));
    // The focus moves on to the open button.
    panel.findChild<QPushButton*>(QStringLiteral("1012"))->setFocus();
    QTRY_VERIFY(std::filesystem::is_directory(typed));
    QCOMPARE(panel.History().front(), typed);
    QCOMPARE(HistoryKey(folder, 0), typed);
}

void MainPanelTest::chooserLabelAndLanguage() {
    test::UiProgramFolder folder;
    VidmillCore& core = folder.StartCore("<language>English</language><param_sel>prof_mp4_h264</param_sel>");
    RecordingTarget target;
    CMainWnd panel(core, target, nullptr);
    QCOMPARE(panel.Chooser()->text(), QStringLiteral("MP4 (H.264) Video(*.mp4)"));
    QVERIFY(!panel.Chooser()->icon().isNull());
    QCOMPARE(panel.findChild<QPushButton*>(QStringLiteral("1010"))->text(), QStringLiteral("Browse..."));

    // Selecting a language changes what GetText returns; the panel takes up the new texts when
    // ApplyLanguage is called.
    QVERIFY(core.languages().SelectLanguage("简体中文"));
    panel.ApplyLanguage();
    QCOMPARE(panel.Chooser()->text(),
             QString::fromStdString(core.languages().GetText("prof_mp4_h264")) + QStringLiteral("(*.mp4)"));
    QCOMPARE(panel.findChild<QPushButton*>(QStringLiteral("1010"))->text(),
             QString::fromStdString(core.languages().GetText("btn_outputdir_browse")));
    // A profile name without a text shows its key.
    QVERIFY(panel.ChooseProfile(0, 0));
    QCOMPARE(panel.Chooser()->text(), QStringLiteral("DivX Movie(*.avi)"));
}

void MainPanelTest::choosingAProfileAppliesItToTheSelection() {
    test::UiProgramFolder folder;
    VidmillCore& core = folder.StartCore("<language>English</language><param_sel>prof_mp4_h264</param_sel>");
    RecordingTarget target;
    CMainWnd panel(core, target, nullptr);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Indices count from 0, so this is the second profile of the third group, the one the mouse
    // picks below.
    const ConvertSetting& expected = core.catalogue().at(2).profiles.at(1);

    // The user hovers the third group and clicks its second profile.
    QTimer::singleShot(0, &panel, [&panel] {
        auto* popup = panel.findChild<QWidget*>(QStringLiteral("ParametersWnd"));
        QVERIFY(popup != nullptr);
        auto* groups = popup->findChild<QWidget*>(QStringLiteral("GroupList"));
        auto* profiles = popup->findChild<QWidget*>(QStringLiteral("ProfileList"));
        // Group rows are 25 px high: y = 2 * 25 + 10 = 60 lies in the row with index 2. Hovering
        // is enough to show that group's profiles.
        QTest::mouseMove(groups, QPoint(60, 2 * 25 + 10));
        QTest::mouseMove(profiles, QPoint(120, 5));
        // Profile rows are 48 px high, so y = 48 + 20 = 68 falls in the row with index 1.
        QTest::mouseClick(profiles, Qt::LeftButton, {}, QPoint(120, 48 + 20));
    });
    panel.OpenChooser();
    // One entry means the profile was handed on exactly once.
    QCOMPARE(target.applied, std::vector<std::string>{expected.name});
    QCOMPARE(core.currentProfile().name, expected.name);
    QCOMPARE(core.settings().param_sel, expected.name);
    QCOMPARE(panel.Chooser()->text(),
             QString::fromStdString(DisplayText(core.languages(), expected.name) + "(*." + expected.extname + ")"));

    // Esc closes the chooser without a change.
    QTimer::singleShot(0, &panel, [&panel] {
        auto* popup = panel.findChild<QWidget*>(QStringLiteral("ParametersWnd"));
        QVERIFY(popup != nullptr);
        // Hovers the first group, so another group's profiles are on show when Esc arrives.
        // Browsing alone must not count as a choice.
        QTest::mouseMove(popup->findChild<QWidget*>(QStringLiteral("GroupList")), QPoint(60, 10));
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    panel.OpenChooser();
    QCOMPARE(target.applied.size(), size_t{1});
    QCOMPARE(core.settings().param_sel, expected.name);
    // The chooser has to be gone by the time OpenChooser returns, not merely hidden, or later
    // lookups by name could find the old one.
    QVERIFY(panel.findChild<QWidget*>(QStringLiteral("ParametersWnd")) == nullptr);

    // A click on the chooser button while the chooser is open only closes it (a chooser
    // opened again is counted and closed).
    int opened = 0;
    QTimer watch;
    // A repeating timer, unlike a single shot, also notices a chooser that opens a second time.
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, &panel, [&panel, &opened] {
        auto* popup = panel.findChild<QWidget*>(QStringLiteral("ParametersWnd"));
        if (popup == nullptr || !popup->isVisible()) {
            return;
        }
        // Closing the second chooser with Esc lets OpenChooser return, so a failure shows up in
        // the count below instead of blocking the test.
        if (++opened > 1) {
            QTest::keyClick(popup, Qt::Key_Escape);
            return;
        }
        // The click goes to the popup's window, as mouse input does while a popup is open, so the
        // button's centre is converted through global to popup coordinates and lies outside the
        // popup.
        const QPoint onButton = popup->mapFromGlobal(panel.Chooser()->mapToGlobal(panel.Chooser()->rect().center()));
        QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, onButton);
    });
    watch.start();
    panel.OpenChooser();
    // Leaves time for about ten ticks, so that a chooser reopened after OpenChooser has returned
    // is still seen.
    QTest::qWait(100);
    watch.stop();
    QCOMPARE(opened, 1);
    QCOMPARE(target.applied.size(), size_t{1});

    // Indices that name no profile change nothing.
    QVERIFY(!panel.ChooseProfile(0, -1));
    QVERIFY(!panel.ChooseProfile(99, 0));
    QVERIFY(!panel.ChooseProfile(0, 999));
    QCOMPARE(target.applied.size(), size_t{1});
}

void MainPanelTest::choosingFromTheFrameReachesTheCurrentProfile() {
    test::UiProgramFolder folder;
    VidmillCore& core = folder.StartCore("<language>English</language>");
    CMainFrame frame(core);
    // The frame passes the choice on to the task list, which has no selection here.
    QVERIFY(frame.MainWnd()->ChooseProfile(1, 0));
    // The choice becomes the current profile even though there is no task to apply it to.
    QCOMPARE(core.currentProfile().name, core.catalogue().at(1).profiles.at(0).name);
    QCOMPARE(core.settings().param_sel, core.currentProfile().name);
}

void MainPanelTest::panelButtonsAreFrameCommands() {
    test::UiProgramFolder folder;
    CMainFrame frame(folder.StartCore("<language>English</language>"));
    CommandTable& commands = frame.Commands();
    for (const int id : {CMainWnd::kBrowseCommand, CMainWnd::kOpenCommand, CMainWnd::kLogCommand}) {
        // The panel's buttons rely on the frame for these ids; the message names the one that has
        // no handler.
        QVERIFY2(commands.IsHandled(id), qPrintable(QString::number(id)));
    }
    // The log window does not exist until it is first asked for, so null is the expected state
    // before the click.
    QVERIFY(frame.LogWindow() == nullptr);
    frame.MainWnd()->findChild<QPushButton*>(QStringLiteral("1236"))->click();
    QVERIFY(frame.LogWindow() != nullptr);
    QVERIFY(frame.LogWindow()->isVisible());
}

}  // namespace vidmill

QTEST_MAIN(vidmill::MainPanelTest)
#include "MainPanelTest.moc"
