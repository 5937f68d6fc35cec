/*
 * Checks the tray icon's tooltip, the window's way back from the notification area, and the path
 * of conversion text from worker threads to the window. For the last, the hook turns each text
 * into an event for the frame event target, which a small receiver object replaces here. Hook and
 * target are shared by the process and are cleared at the end of that test.
 */
#include "UiTestSupport.h"
#include "app/FramePoster.h"
#include "core/TaskTextHook.h"
#include "frame/CMainFrame.h"
#include "frame/FrameEvents.h"
#include "frame/TrayTooltip.h"
#include "i18n/LangMgr.h"

#include <QTest>
#include <thread>

namespace vidmill {

namespace {

// Records the conversion text events it receives.
class TextReceiver : public QObject {
public:
    QStringList lines;

protected:
    // The type is checked before the cast, because only a kTaskText event is known to be a
    // TaskTextEvent. Other events go on to QObject.
    bool event(QEvent* event) override {
        if (event->type() == msg::kTaskText) {
            const auto* text = static_cast<TaskTextEvent*>(event);
            lines << QString::number(text->jobId()) + QLatin1Char(':') + text->text();
            return true;
        }
        return QObject::event(event);
    }
};

}  // namespace

class TrayTest : public QObject {
    Q_OBJECT
private slots:
    void tooltipTexts();
    void tooltipIsCutTo127Characters();
    void frameTooltipWithNoTasks();
    void comingForwardKeepsTheWindowsSize();
    void conversionTextIsPostedFromAnyThreadUntilShutDown();
};

void TrayTest::tooltipTexts() {
    LangMgr languages;
    QVERIFY(languages.ScanLanguages(test::BuiltProgramFolder() + "lang"));
    QVERIFY(languages.SelectLanguage("English"));
    // Three different numbers, so that counts in the wrong place would show.
    const TaskCounts counts{12, 3, 4};
    QCOMPARE(FormatTrayTooltip(languages, false, counts),
             QStringLiteral("Vidmill\nTotal: 12\nConverting: 3\nCompleted: 4"));
    QCOMPARE(FormatTrayTooltip(languages, true, counts),
             QStringLiteral("Vidmill(Background mode)\nTotal: 12\nConverting: 3\nCompleted: 4"));
    // Without texts the numbers still show.
    QCOMPARE(FormatTrayTooltip(LangMgr(), false, counts), QStringLiteral("\n12\n3\n4"));
}

void TrayTest::tooltipIsCutTo127Characters() {
    CTrayIcon tray;
    const QString longTip(200, QLatin1Char('x'));
    tray.SetTooltip(longTip);
    // The full 200 characters are kept; only the text shown is cut, to the first 127.
    QCOMPARE(tray.Tooltip(), longTip);
    QCOMPARE(tray.ShownTooltip(), longTip.left(127));
    QVERIFY(tray.HasTip());
    tray.SetTooltip(QString());
    QVERIFY(!tray.HasTip());
    QVERIFY(tray.ShownTooltip().isEmpty());
}

void TrayTest::frameTooltipWithNoTasks() {
    test::UiProgramFolder folder;
    CMainFrame frame(folder.StartCore("<language>English</language><background>true</background>"));
    QCOMPARE(frame.TrayTooltipText(), QStringLiteral("Vidmill(Background mode)\nTotal: 0\nConverting: 0\nCompleted: 0"));
    QVERIFY(frame.TrayIcon().HasIcon());
    // The icon is loaded from the start, but is not in the notification area while the window is
    // up.
    QVERIFY(!frame.TrayIcon().IsPresent());
}

// A second start brings the window forward: back from the notification area when it
// went there, and keeping its maximised size when it stayed on the screen.
void TrayTest::comingForwardKeepsTheWindowsSize() {
    test::UiProgramFolder folder;
    CMainFrame frame(folder.StartCore("<istray>true</istray>"));
    frame.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.ComeForward();
    QVERIFY(frame.isMaximized());

    frame.HideToTray();
    QVERIFY(frame.isHidden());
    FrameMessage comeForward(msg::kComeForward);
    // sendEvent delivers at once, so the window's state can be checked on the next line.
    QCoreApplication::sendEvent(&frame, &comeForward);
    QVERIFY(frame.isVisible());
    QVERIFY(!frame.TrayIcon().IsPresent());

    // A click on the tray icon brings it back the same way.
    frame.HideToTray();
    FrameMessage click(msg::kTrayCallback, 0, msg::kLeftButtonUp);
    QCoreApplication::sendEvent(&frame, &click);
    QVERIFY(frame.isVisible());
}

void TrayTest::conversionTextIsPostedFromAnyThreadUntilShutDown() {
    test::UiProgramFolder folder;
    VidmillCore& core = folder.StartCore();
    TextReceiver receiver;
    SetFrameEventTarget(&receiver);
    SetTaskTextHook(PostTaskText);
    std::thread worker([] {
        TaskTextHook(1025, "frame=  10 fps=25");
        // These three bytes are the UTF-8 form of 中, so the text must be decoded as UTF-8 to match
        // below.
        TaskTextHook(1026, "\xE4\xB8\xAD");
    });
    // The texts wait as posted events until this thread runs its event loop, which QTRY_COMPARE
    // does.
    worker.join();
    QTRY_COMPARE(receiver.lines, (QStringList{QStringLiteral("1025:frame=  10 fps=25"), QStringLiteral("1026:中")}));

    // Shut-down empties the hook; text that arrives afterwards is dropped.
    core.ExitInstance();
    std::thread late([] { TaskTextHook(1025, "late"); });
    late.join();
    // The hook is back but has no target, so the next text has nowhere to go.
    SetTaskTextHook(PostTaskText);
    SetFrameEventTarget(nullptr);
    TaskTextHook(1025, "no window");
    SetTaskTextHook(nullptr);
    // Gives a wrongly posted event time to arrive before the lines are counted; there must still
    // be two.
    QTest::qWait(20);
    QCOMPARE(receiver.lines.size(), 2);
}

}  // namespace vidmill

QTEST_MAIN(vidmill::TrayTest)
#include "TrayTest.moc"
