/*
 * Checks that the update window shows what its status object reports, with a fake standing in for
 * the real update procedure. A test sets the fake's fields, builds a dialog on it and compares
 * texts, bar and buttons. Later changes to the fake reach the window through ShowState, its own
 * timer or a click on the check button. The dialogs are never shown, which is why visibility is
 * asked relative to the dialog.
 */
#include "UiTestSupport.h"
#include "i18n/LangMgr.h"
#include "updates/UpdateDlg.h"
#include "updates/UpdateState.h"
#include "updates/UpdateStatus.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace vidmill {

namespace {

// The update procedure as the dialog sees it, with values the test sets; a check
// moves it from idle to checking, as the update manager does. (The abort button is
// tried on a real download in the wiring tests.)
class FakeStatus : public IUpdateStatus {
public:
    // The fields are public so that a test can put the procedure into any state, including ones
    // that would need a network or a failed download.
    int state = kUpdateIdle;
    std::pair<qint64, qint64> progress{0, 0};
    int checks = 0;
    QString failure;

    int State() const override { return state; }
    std::pair<qint64, qint64> Progress() const override { return progress; }
    QString Failure() const override { return failure; }
    void StartCheck() override {
        // Counting the calls lets a test tell one started check from none or two.
        ++checks;
        state = kUpdateChecking;
    }
    void AbortDownload() override {}
};

// Widgets are looked up by object name, so renaming one in the dialog makes these helpers return
// null.
QLabel* StatusText(const UpdateDlg& dialog) { return dialog.findChild<QLabel*>(QStringLiteral("StatusText")); }
QProgressBar* Bar(const UpdateDlg& dialog) { return dialog.findChild<QProgressBar*>(QStringLiteral("Progress")); }
QPushButton* Button(const UpdateDlg& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

}  // namespace

class UpdateDlgTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void captions();
    void statusByState_data();
    void statusByState();
    void offeredUpdateChangesNothing();
    void downloadProgress();
    void checkButtonStartsACheck();
    void failuresSayWhyAndCanBeCheckedAgain();

private:
    LangMgr languages_;
};

void UpdateDlgTest::initTestCase() {
    // Runs once before the tests, which share these texts. The expected strings are English, so
    // the language has to be selected here.
    QVERIFY(languages_.ScanLanguages(test::BuiltProgramFolder() + "lang"));
    QVERIFY(languages_.SelectLanguage("English"));
}

void UpdateDlgTest::captions() {
    FakeStatus status;
    UpdateDlg dialog(languages_, status);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Vidmill Update"));
    QCOMPARE(Button(dialog, "CheckButton")->text(), QStringLiteral("Check Now"));
    QCOMPARE(Button(dialog, "AbortButton")->text(), QStringLiteral("Abort"));
    QCOMPARE(Button(dialog, "CloseButton")->text(), QStringLiteral("Close"));
    QCOMPARE(Bar(dialog)->minimum(), 0);
    QCOMPARE(Bar(dialog)->maximum(), 100);
    QCOMPARE(Bar(dialog)->value(), 0);
}

void UpdateDlgTest::statusByState_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("textKey");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<bool>("checkShown");
    QTest::addColumn<bool>("abortShown");
    // The states are written as plain numbers, so a change in the constants' values shows up as a
    // failing row. State 2 has no row in this table.
    QTest::newRow("0 idle") << 0 << "update_menual_wait" << false << true << false;
    QTest::newRow("1 checking") << 1 << "update_check" << false << false << true;
    QTest::newRow("3 downloading") << 3 << "update_download" << true << false << true;
    QTest::newRow("4 verified") << 4 << "update_restart" << false << false << false;
    QTest::newRow("5 newest") << 5 << "update_newest" << false << true << false;
    QTest::newRow("6 cancelled") << 6 << "update_err_abort" << false << true << false;
    QTest::newRow("7 error") << 7 << "update_err" << false << true << false;
    QTest::newRow("8 network error") << 8 << "update_net" << false << true << false;
}

void UpdateDlgTest::statusByState() {
    QFETCH(int, state);
    QFETCH(QString, textKey);
    QFETCH(bool, barShown);
    QFETCH(bool, checkShown);
    QFETCH(bool, abortShown);
    FakeStatus status;
    status.state = state;
    UpdateDlg dialog(languages_, status);
    QCOMPARE(StatusText(dialog)->text(), QString::fromStdString(languages_.GetText(textKey.toStdString())));
    // Two empty strings would pass the comparison above, so the text must also be there.
    QVERIFY(!StatusText(dialog)->text().isEmpty());
    // isVisible() would be false for every child of a dialog that is not shown; isVisibleTo tells
    // whether the child would appear along with it.
    QCOMPARE(Bar(dialog)->isVisibleTo(&dialog), barShown);
    QCOMPARE(Button(dialog, "CheckButton")->isVisibleTo(&dialog), checkShown);
    QCOMPARE(Button(dialog, "AbortButton")->isVisibleTo(&dialog), abortShown);
    QVERIFY(Button(dialog, "CloseButton")->isVisibleTo(&dialog));
}

void UpdateDlgTest::offeredUpdateChangesNothing() {
    FakeStatus status;
    status.state = kUpdateChecking;
    UpdateDlg dialog(languages_, status);
    // The window was built while checking, and the refresh with the offered state must keep that
    // text and the hidden button.
    status.state = kUpdateOffered;
    dialog.ShowState();
    QCOMPARE(StatusText(dialog)->text(), QStringLiteral("Checking for updates..."));
    QVERIFY(!Button(dialog, "CheckButton")->isVisibleTo(&dialog));
    // Opened while the offer is up, the window has nothing to say yet.
    UpdateDlg during(languages_, status);
    QVERIFY(StatusText(during)->text().isEmpty());
}

void UpdateDlgTest::downloadProgress() {
    FakeStatus status;
    status.state = kUpdateDownloading;
    UpdateDlg dialog(languages_, status);
    // Nothing known about the size yet: the plain text, the bar at its start.
    QCOMPARE(StatusText(dialog)->text(), QStringLiteral("Downloading the update... "));
    QCOMPARE(Bar(dialog)->value(), 0);
    // 3 of 12 KB: the window's own timer brings the numbers.
    status.progress = {3072, 12288};
    // Retries while the event loop runs, as no ShowState call is made here and the timer has to
    // fire first.
    QTRY_COMPARE(StatusText(dialog)->text(), QStringLiteral("Downloading the update... (3072/12288)"));
    // 3072 of 12288 is a quarter, hence 25.
    QCOMPARE(Bar(dialog)->value(), 25);
    status.progress = {12288, 12288};
    dialog.ShowState();
    QCOMPARE(StatusText(dialog)->text(), QStringLiteral("Downloading the update... (12288/12288)"));
    QCOMPARE(Bar(dialog)->value(), 100);
    // More bytes than announced keep the bar full.
    status.progress = {20000, 12288};
    dialog.ShowState();
    // 20000 * 100 / 12288 would be about 162, beyond the bar's maximum of 100.
    QCOMPARE(Bar(dialog)->value(), 100);
}

void UpdateDlgTest::checkButtonStartsACheck() {
    FakeStatus status;
    UpdateDlg dialog(languages_, status);
    QCOMPARE(StatusText(dialog)->text(), QString::fromStdString(languages_.GetText("update_menual_wait")));
    QTest::mouseClick(Button(dialog, "CheckButton"), Qt::LeftButton);
    // The click must reach the status object exactly once.
    QCOMPARE(status.checks, 1);
    // At once, not at the next tick.
    QCOMPARE(StatusText(dialog)->text(), QStringLiteral("Checking for updates..."));
    QVERIFY(!Button(dialog, "CheckButton")->isVisibleTo(&dialog));
}

void UpdateDlgTest::failuresSayWhyAndCanBeCheckedAgain() {
    struct Case {
        int state;
        const char* key;
        bool reasonShown;
    };
    // Only the two error states add the reason on a second line; a cancelled check and an
    // up-to-date program show their text alone.
    const Case cases[] = {{kUpdateError, "update_err", true}, {kUpdateNetError, "update_net", true},
                          {kUpdateCancelled, "update_err_abort", false}, {kUpdateNewest, "update_newest", false}};
    for (const Case& c : cases) {
        FakeStatus status;
        status.state = c.state;
        // Set in all four cases, so the last two also prove that a reason left in the status
        // object is not shown.
        status.failure = QStringLiteral("the package is larger than 12004 bytes");
        UpdateDlg dialog(languages_, status);
        const QString text = QString::fromStdString(languages_.GetText(c.key));
        QCOMPARE(StatusText(dialog)->text(), c.reasonShown ? text + QLatin1Char('\n') + status.failure : text);
        // The check button has to work from each of these end states and lead back to checking,
        // where it gives way to the abort button.
        QTest::mouseClick(Button(dialog, "CheckButton"), Qt::LeftButton);
        QCOMPARE(status.checks, 1);
        QCOMPARE(StatusText(dialog)->text(), QStringLiteral("Checking for updates..."));
        QVERIFY(!Button(dialog, "CheckButton")->isVisibleTo(&dialog));
        QVERIFY(Button(dialog, "AbortButton")->isVisibleTo(&dialog));
    }
}

}  // namespace vidmill

// The generated main creates the application object that widgets need. The moc file is included
// below because the test class is defined in this source file.
QTEST_MAIN(vidmill::UpdateDlgTest)
#include "UpdateDlgTest.moc"
