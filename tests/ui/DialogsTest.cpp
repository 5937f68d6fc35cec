/*
 * Drives the program's dialogs as a user would, by typing, clicking and pressing keys, and checks
 * what they accept, show and return. One program folder and one core are set up before the first
 * test and shared by all of them, with English as the language, because many checks compare
 * English texts. A test that changes the language therefore has to set it back. The log window is
 * tested alone with a made-up text source, and then inside a main frame that opens it, passes on
 * row selections and relabels it.
 */
#include "UiTestSupport.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CCustomSplitDlg.h"
#include "dialogs/CErrorListDlg.h"
#include "dialogs/CLogDialog.h"
#include "dialogs/CResolutionDlg.h"
#include "dialogs/ErrorEntries.h"
#include "frame/CMainFrame.h"
#include "frame/CommandIds.h"
#include "frame/FrameEvents.h"
#include "i18n/LangMgr.h"
#include "panels/CMainWnd.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace vidmill {

namespace {

// Reads the column from the top row down, so the result shows the current sort order. Every cell
// must have an item, since item() returns null for a cell without one and the result is used
// unchecked.
QStringList Column(const QTableWidget* list, int column) {
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row) {
        texts << list->item(row, column)->text();
    }
    return texts;
}

}  // namespace

// Qt Test runs the private slots in the order declared here, with initTestCase before the rest. A
// slot whose name ends in _data isn't a test itself: it fills the table for the slot of the same
// name, which then runs once per row.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void splitValueMustBePositive_data();
    void splitValueMustBePositive();
    void splitTextsByMode();
    void frameSizeBounds_data();
    void frameSizeBounds();
    void frameSizeListFollowsTheFields();
    void errorEntries_data();
    void errorEntries();
    void errorListShowsFileThenReason();
    void errorListSortsByColumn();
    void aboutBoxFadesOutAndEndsOnce();
    void logWindowFollowsTheRowAndClosesThroughTheFrame();

private:
    std::unique_ptr<test::UiProgramFolder> folder_;
    // Set from the reference StartCore returns and never deleted here; valid only after
    // initTestCase.
    VidmillCore* core_ = nullptr;
};

void DialogsTest::initTestCase() {
    folder_ = std::make_unique<test::UiProgramFolder>();
    core_ = &folder_->StartCore("<language>English</language>");
}

void DialogsTest::splitValueMustBePositive_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("negative") << "-5" << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("half") << "0.5" << true;
    // Leading blanks are skipped and the number ends at the first character that doesn't fit, so
    // this counts as 12.
    QTest::newRow("blanks and a tail") << "  12abc" << true;
    QTest::newRow("plus sign") << "+3" << true;
    // Exponents are read too, so this is a valid number and not a 1 with a tail.
    QTest::newRow("exponent") << "1e3" << true;
}

void DialogsTest::splitValueMustBePositive() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    CCustomSplitDlg dialog(core_->languages(), CCustomSplitDlg::kBySize, nullptr);
    dialog.show();
    QSignalSpy done(&dialog, &QDialog::accepted);
    dialog.SetValue(typed);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // A refused value must leave the dialog open with a warning, so accepted() is counted along
    // with the visibility and the warning text.
    QCOMPARE(done.count(), accepted ? 1 : 0);
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(test::TakeWarning(&dialog), accepted ? QString() : QStringLiteral("Please enter a number greater than 0."));
    // The text comes back exactly as typed, blanks and tail included, so whoever uses Value()
    // still has to turn it into a number.
    QCOMPARE(dialog.Value(), typed);
}

void DialogsTest::splitTextsByMode() {
    // Builds a new dialog for each mode and returns its title, the label before the field and the
    // unit after it. The labels are found by object name, so 1203 and 1208 must stay as they are
    // in the dialog.
    const auto texts = [this](int mode) {
        CCustomSplitDlg dialog(core_->languages(), mode, nullptr);
        return QStringList{dialog.windowTitle(), dialog.findChild<QLabel*>(QStringLiteral("1203"))->text(),
                           dialog.findChild<QLabel*>(QStringLiteral("1208"))->text()};
    };
    QCOMPARE(texts(CCustomSplitDlg::kBySize),
             (QStringList{QStringLiteral("Split by Size"), QStringLiteral("Size of each part:"), QStringLiteral("MB")}));
    QCOMPARE(texts(CCustomSplitDlg::kByTime), (QStringList{QStringLiteral("Split by Time"),
                                                            QStringLiteral("Length of each part:"), QStringLiteral("min")}));
    // A mode that is neither size nor time leaves all three texts empty instead of falling back to
    // one of them.
    QCOMPARE(texts(7), (QStringList{QString(), QString(), QString()}));
}

void DialogsTest::frameSizeBounds_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("smallest") << "1" << "1" << true;
    // 65535 is the last value allowed on either side; the row with 65536 below is the first one
    // past it.
    QTest::newRow("largest") << "65535" << "65535" << true;
    QTest::newRow("zero width") << "0" << "480" << false;
    QTest::newRow("height too large") << "640" << "65536" << false;
    // An empty field is refused like a zero; it doesn't mean that the size is left unchanged.
    QTest::newRow("empty height") << "640" << "" << false;
    QTest::newRow("nine digits") << "999999999" << "480" << false;
}

void DialogsTest::frameSizeBounds() {
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, accepted);
    CResolutionDlg dialog(core_->languages(), nullptr);
    dialog.show();
    QSignalSpy done(&dialog, &QDialog::accepted);
    dialog.WidthEdit()->setText(width);
    dialog.HeightEdit()->setText(height);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(done.count(), accepted ? 1 : 0);
    // A warning appears exactly when the size is refused, so an accepted size must leave none
    // behind.
    QCOMPARE(test::TakeWarning(&dialog).isEmpty(), accepted);
    // After a refusal the fields hold no usable size, so the numbers are compared only for
    // accepted rows.
    if (accepted) {
        QCOMPARE(dialog.FrameWidth(), width.toInt());
        QCOMPARE(dialog.FrameHeight(), height.toInt());
    }
}

void DialogsTest::frameSizeListFollowsTheFields() {
    CResolutionDlg dialog(core_->languages(), nullptr);
    // The number of named sizes on offer; adding or removing a name means changing it here.
    QCOMPARE(dialog.ReferenceList()->count(), 37);
    QCOMPARE(dialog.SelectedName(), QString());
    // Only digits can be typed.
    QTest::keyClicks(dialog.WidthEdit(), QStringLiteral("6x4-0"));
    QCOMPARE(dialog.WidthEdit()->text(), QStringLiteral("640"));
    QTest::keyClicks(dialog.HeightEdit(), QStringLiteral("480"));
    QCOMPARE(dialog.SelectedName(), QStringLiteral("sntsc"));  // the first name of 640 x 480
    // Backspace turns 640 into 64 and the next key makes it 641. No name has the size 641 x 480,
    // so the selection must be cleared rather than stay on the old name.
    QTest::keyClick(dialog.WidthEdit(), Qt::Key_Backspace);
    QTest::keyClicks(dialog.WidthEdit(), QStringLiteral("1"));
    QCOMPARE(dialog.SelectedName(), QString());
    QCOMPARE(dialog.ReferenceList()->currentIndex(), -1);

    const auto choose = [&dialog](const QString& name) {
        const int index = dialog.ReferenceList()->findData(name);
        dialog.ReferenceList()->setCurrentIndex(index);
        // Setting the index from code doesn't emit activated(), which a combo box sends only for a
        // user's choice, so it is emitted by hand to make the dialog fill in the fields.
        emit dialog.ReferenceList()->activated(index);
    };
    choose(QStringLiteral("hd720"));
    QCOMPARE(dialog.FrameWidth(), 1280);
    QCOMPARE(dialog.FrameHeight(), 720);
    // A chosen name stays chosen where an earlier name has the same size.
    choose(QStringLiteral("vga"));
    QCOMPARE(dialog.FrameWidth(), 640);
    QCOMPARE(dialog.FrameHeight(), 480);
    QCOMPARE(dialog.SelectedName(), QStringLiteral("vga"));
    // Setting the size from code selects the matching name as well, just as typing it does.
    dialog.SetFrameSize(352, 240);
    QCOMPARE(dialog.SelectedName(), QStringLiteral("qntsc"));
}

void DialogsTest::errorEntries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("info");
    QTest::newRow("path and reason") << "/v/a.avi|cannot open" << QChar('|') << "/v/a.avi" << "cannot open";
    // Without a separator the whole text is the reason and the file stays empty.
    QTest::newRow("no separator") << "/v/b.avi" << QChar('|') << "" << "/v/b.avi";
    // The text is cut once, so later separators remain part of the reason.
    QTest::newRow("only the first separator") << "a|b|c" << QChar('|') << "a" << "b|c";
    QTest::newRow("empty reason first") << "|/v/c.avi" << QChar('|') << "" << "/v/c.avi";
    QTest::newRow("comma by default") << "x,y" << QChar(',') << "x" << "y";
}

void DialogsTest::errorEntries() {
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(QString, object);
    QFETCH(QString, info);
    const ErrorEntry entry = SplitErrorEntry(text, separator);
    QCOMPARE(entry.object, object);
    QCOMPARE(entry.info, info);
    // Passes the same text in twice and checks the second row, so the dialog's own splitting is
    // tested on more than the first entry.
    CErrorListDlg dialog(core_->languages(), {text, text}, separator, nullptr);
    QCOMPARE(dialog.List()->rowCount(), 2);
    QCOMPARE(dialog.List()->item(1, 0)->text(), object);
    QCOMPARE(dialog.List()->item(1, 1)->text(), info);
}

// A file that could not be added: the file first, the reason second, each in a
// column wide enough to read it whole (a file name may hold the separator).
void DialogsTest::errorListShowsFileThenReason() {
    QList<ErrorEntry> list;
    const QString path = QStringLiteral("/data/ann/Videos/holiday 2024|part two/broken clip.avi");
    const QString reason = QStringLiteral("Invalid data found when processing input");
    // The reason comes first in this call, although the file is the first column of the list.
    AddErrorEntry(reason, path, list);
    AddErrorEntry(QStringLiteral("no audio or video stream"), QStringLiteral("/v/notes.txt"), list);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.front().object, path);
    QCOMPARE(list.front().info, reason);
    // Built from finished entries, not from joined texts, so nothing is split here and the "|"
    // inside the path survives.
    CErrorListDlg dialog(core_->languages(), list, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget* table = dialog.List();
    QCOMPARE(table->item(0, 0)->text(), path);
    QCOMPARE(table->item(0, 1)->text(), reason);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("/v/notes.txt"));
    const QFontMetrics metrics = table->fontMetrics();
    // Strictly wider than the text, because a cell needs some margin and a column of exactly the
    // text's width would cut it off.
    QVERIFY(table->columnWidth(0) > metrics.horizontalAdvance(path));
    QVERIFY(table->columnWidth(1) > metrics.horizontalAdvance(reason));
    // The window itself must be wide enough to show the whole path and the whole reason without
    // scrolling sideways.
    QVERIFY(table->viewport()->width() >= table->columnWidth(0) + metrics.horizontalAdvance(reason));
}

void DialogsTest::errorListSortsByColumn() {
    // Nothing to show: no dialog, no waiting.
    ShowErrorList({}, core_->languages(), nullptr);

    CErrorListDlg dialog(core_->languages(), {"b.avi|2 bad", "c.avi|1 broken", "a.avi|3 odd"}, QLatin1Char('|'), nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Files Not Added"));
    QCOMPARE(dialog.List()->horizontalHeaderItem(0)->text(), QStringLiteral("Item"));
    // With names this short the first column keeps a width of 150; the longer path in the test
    // above has to widen it.
    QCOMPARE(dialog.List()->columnWidth(0), 150);
    // Rows keep their order until a header is clicked.
    QCOMPARE(Column(dialog.List(), 0), (QStringList{"b.avi", "c.avi", "a.avi"}));
    dialog.show();
    QHeaderView* header = dialog.List()->horizontalHeader();
    const auto clickHeader = [header](int column) {
        // The click goes to the viewport, which is where a header gets its mouse events, and lands
        // 10 pixels inside the section to miss the resize handle at its edge.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    };
    clickHeader(0);
    QCOMPARE(Column(dialog.List(), 0), (QStringList{"a.avi", "b.avi", "c.avi"}));
    // A second click on the same column reverses the order, while a click on another column starts
    // in ascending order again.
    clickHeader(0);
    QCOMPARE(Column(dialog.List(), 0), (QStringList{"c.avi", "b.avi", "a.avi"}));
    clickHeader(1);
    QCOMPARE(Column(dialog.List(), 1), (QStringList{"1 broken", "2 bad", "3 odd"}));
    // Rows move as a whole: sorted by reason, "1 broken" still stands beside c.avi.
    QCOMPARE(Column(dialog.List(), 0), (QStringList{"c.avi", "b.avi", "a.avi"}));
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // It cannot be made smaller than it opened; the list grows with it.
    const QSize initial = dialog.size();
    const int listWidth = dialog.List()->width();
    dialog.resize(initial - QSize(100, 100));
    QCOMPARE(dialog.size(), initial);
    dialog.resize(initial + QSize(200, 100));
    // The list's layout may follow the resize only later, so this waits. The list takes all 200
    // extra pixels of width.
    QTRY_COMPARE(dialog.List()->width(), listWidth + 200);
}

void DialogsTest::aboutBoxFadesOutAndEndsOnce() {
    CAboutDlg about(core_->languages(), nullptr);
    QCOMPARE(about.windowTitle(), QStringLiteral("About Vidmill"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("1225"))->text(), QStringLiteral("Version 5.6.0.0"));
    QSignalSpy finished(&about, &QDialog::finished);
    about.open();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QPushButton* ok = about.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ok->click();
    // The first click only starts the fade. This click and the Esc after it arrive while the box
    // is still fading and must neither end it early nor start a second ending.
    ok->click();  // pressed twice quickly
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(about.Fading());
    QVERIFY(about.isVisible());
    QCOMPARE(finished.count(), 0);
    QTRY_COMPARE(finished.count(), 1);
    // The result 1 is QDialog::Accepted: the Esc pressed during the fade didn't turn it into a
    // rejection.
    QCOMPARE(finished.at(0).at(0).toInt(), 1);
    QCOMPARE(about.Opacity(), 0);
    QVERIFY(!about.isVisible());
    // Waits three more fade steps to show that the finished fade doesn't end the dialog again.
    QTest::qWait(3 * CAboutDlg::kFadeStepMs);
    QCOMPARE(finished.count(), 1);
}

void DialogsTest::logWindowFollowsTheRowAndClosesThroughTheFrame() {
    // On its own: the text of the row's task, replaced on every row.
    CLogDialog log(core_->languages(), [](int row) { return QStringLiteral("line 1 of %1\nline 2").arg(row); }, nullptr);
    QCOMPARE(log.windowTitle(), QStringLiteral("Conversion Log"));
    log.ShowTaskLog(4);
    QCOMPARE(log.TextBox()->toPlainText(), QStringLiteral("line 1 of 4\nline 2"));
    // A row of -1 is passed to the text source like any other, so the source has to cope with
    // having no row.
    log.ShowTaskLog(-1);
    QCOMPARE(log.TextBox()->toPlainText(), QStringLiteral("line 1 of -1\nline 2"));
    QVERIFY(log.TextBox()->isReadOnly());

    // In the frame: opened once by the log button, following the selected row.
    CMainFrame frame(*core_);
    QVERIFY(frame.Commands().Execute(CMainWnd::kLogCommand));
    auto* window = qobject_cast<CLogDialog*>(frame.LogWindow());
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QVERIFY(frame.Commands().Execute(CMainWnd::kLogCommand));
    // Running the command again must keep the window that is already open, not make a second one.
    QCOMPARE(frame.LogWindow(), window);
    // A marker text: if it is still there after the next message the log wasn't reloaded, and if
    // it is gone it was.
    window->TextBox()->setPlainText(QStringLiteral("shown before"));
    FrameMessage unselect(msg::kListSelect, 2, 0);
    // sendEvent delivers the message before it returns, so the text can be compared without
    // waiting. The last value of this message is 0, which leaves the log alone; the 1 sent below
    // reloads it.
    QCoreApplication::sendEvent(&frame, &unselect);
    QCOMPARE(window->TextBox()->toPlainText(), QStringLiteral("shown before"));
    FrameMessage select(msg::kListSelect, 2, 1);
    QCoreApplication::sendEvent(&frame, &select);
    QCOMPARE(window->TextBox()->toPlainText(), QString());  // the empty task list has no log
    // Relabelled with the frame.
    QVERIFY(core_->languages().SelectLanguage("简体中文"));
    frame.ApplyLanguage();
    QCOMPARE(window->windowTitle(), QString::fromStdString(core_->languages().GetText("log_dlgtitle")));
    // The core is shared by all tests, so the language is put back before anything else relies on
    // English texts.
    QVERIFY(core_->languages().SelectLanguage("English"));
    // Esc closes it, and the frame forgets it.
    QTest::keyClick(window, Qt::Key_Escape);
    // The frame may drop its pointer only once pending events have run, so this waits for it
    // instead of checking at once.
    QTRY_VERIFY(frame.LogWindow() == nullptr);
}

}  // namespace vidmill

QTEST_MAIN(vidmill::DialogsTest)
#include "DialogsTest.moc"
