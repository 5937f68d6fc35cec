/*
 * Checks how the main window divides its client area and where it lands on the desktop.
 * ComputeFrameLayout and PlaceMainWindow are fed fixed numbers, mostly from data tables, and a
 * real CMainFrame is resized, shown and shrunk to see that its panels follow the same arithmetic.
 * The right column is as wide as the player and the main panel has a fixed height, so the task
 * list and the parameter panel take what remains.
 */
#include "UiTestSupport.h"
#include "frame/CButtonBarWnd.h"
#include "frame/CMainFrame.h"
#include "frame/FrameLayout.h"
#include "frame/WindowPlacement.h"
#include "panels/CListWnd.h"
#include "panels/CMainWnd.h"
#include "panels/CParamWnd.h"
#include "panels/CPlayerWnd.h"
#include "panels/PanelTemplates.h"

#include <QMenuBar>
#include <QTest>

// Test data columns carry their values through Qt's meta type system, so IntRect is declared to it
// here. The macro specialises a Qt template and has to stand outside every namespace.
Q_DECLARE_METATYPE(vidmill::IntRect)

namespace vidmill {

class FrameLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void layoutWithAndWithoutMenuBar_data();
    void layoutWithAndWithoutMenuBar();
    void frameLaysOutItsPanels();
    void frameRefusesToShrinkBelowItsMinimum();
    void placement_data();
    void placement();
    void placementOnASmallScreen();
};

void FrameLayoutTest::layoutWithAndWithoutMenuBar_data() {
    QTest::addColumn<bool>("menuVisible");
    QTest::addColumn<QRect>("buttonBar");
    QTest::addColumn<QRect>("taskList");
    QTest::addColumn<QRect>("paramPanel");
    QTest::addColumn<int>("paramOffset");
    // W x H 900 x 580, MB 25, Pw 240, player 240 x 218, Mh 106.
    QTest::newRow("menu bar shown") << true << QRect(0, 25, 660, 43) << QRect(0, 68, 660, 406)
                                    << QRect(660, 25, 240, 337) << -25;
    // Without the menu bar its 25 px go to the top row: the button bar grows from 43 to 68 and the
    // parameter panel from 337 to 362. The task list stays put, with 580 - 68 - 106 = 406.
    QTest::newRow("menu bar hidden") << false << QRect(0, 0, 660, 68) << QRect(0, 68, 660, 406)
                                     << QRect(660, 0, 240, 362) << 0;
}

void FrameLayoutTest::layoutWithAndWithoutMenuBar() {
    QFETCH(bool, menuVisible);
    FrameLayoutInput in{QSize(900, 580), menuVisible, 25, 240, QSize(240, 218), 106};
    const FrameLayoutRects out = ComputeFrameLayout(in);
    QTEST(out.buttonBar, "buttonBar");
    QTEST(out.taskList, "taskList");
    QTEST(out.paramPanel, "paramPanel");
    QTEST(out.paramOffset, "paramOffset");
    // The same in both rows, hence no columns: 580 - 106 = 474 and 580 - 218 = 362. The menu bar's
    // rectangle is filled in even when it is hidden.
    QCOMPARE(out.mainPanel, QRect(0, 474, 660, 106));
    QCOMPARE(out.playerPanel, QRect(660, 362, 240, 218));
    QCOMPARE(out.menuBar, QRect(0, 0, 900, 25));
}

void FrameLayoutTest::frameLaysOutItsPanels() {
    test::UiProgramFolder folder;
    for (const bool showmenu : {true, false}) {
        CMainFrame frame(folder.StartCore(showmenu ? "<showmenu>true</showmenu>" : "<showmenu>false</showmenu>"));
        frame.resize(1000, 700);
        frame.show();
        // The shortcut sent further down is matched against the active window, so the frame has to
        // be active first.
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // The real height depends on style and font, so the expected values are built from it
        // instead of a fixed 25.
        const int menuHeight = frame.MenuBar()->sizeHint().height();
        const int top = showmenu ? menuHeight : 0;
        const int barHeight = showmenu ? 43 : 43 + menuHeight;
        QCOMPARE(frame.MenuBar()->isVisible(), showmenu);
        QCOMPARE(frame.ButtonBar()->geometry(), QRect(0, top, 760, barHeight));
        QCOMPARE(frame.ListWnd()->geometry(), QRect(0, top + barHeight, 760, 700 - 106 - barHeight - top));
        QCOMPARE(frame.MainWnd()->geometry(), QRect(0, 594, 760, 106));
        QCOMPARE(frame.ParamWnd()->geometry(), QRect(760, top, 240, 700 - 218 - top));
        QCOMPARE(frame.ParamWnd()->TopOffset(), -top);
        QCOMPARE(frame.PlayerWnd()->geometry(), QRect(760, 482, 240, 218));
        QCOMPARE(panel::kParamPanelSize, QSize(240, 327));
        QCOMPARE(panel::kPlayerPanelSize, QSize(240, 218));

        // Ctrl+M hands the menu bar's strip to the button bar and back.
        QTest::keyClick(&frame, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(frame.MenuBar()->isVisible(), !showmenu);
        QCOMPARE(frame.ButtonBar()->geometry(), QRect(0, showmenu ? 0 : menuHeight, 760, showmenu ? 43 + menuHeight : 43));
        QCOMPARE(folder.core().settings().showmenu, !showmenu);
    }
}

void FrameLayoutTest::frameRefusesToShrinkBelowItsMinimum() {
    test::UiProgramFolder folder;
    CMainFrame frame(folder.StartCore());
    frame.resize(600, 400);
    // Each dimension is raised on its own: 600 to 780 and 400 to 580.
    QCOMPARE(frame.size(), QSize(780, 580));
}

void FrameLayoutTest::placement_data() {
    QTest::addColumn<IntRect>("stored");
    QTest::addColumn<int>("state");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("maximized");
    // Work area 0,0 1920 x 1040 on a 1920 x 1080 desktop; centred 900 x 580 (the height
    // raised to the minimum).
    const QRect centred(510, 250, 900, 580);
    // A stored rectangle holds edges, not a size: {40, 30, 1040, 730} means 1000 x 700 at 40,30.
    // Four times -1 is therefore empty as well.
    QTest::newRow("nothing stored") << IntRect{-1, -1, -1, -1} << 0 << centred << false;
    QTest::newRow("empty rectangle") << IntRect{100, 100, 100, 700} << 0 << centred << false;
    QTest::newRow("off screen") << IntRect{3000, 100, 3900, 700} << 0 << centred << false;
    // The right edge at 5 leaves a strip of 5 px on the desktop, too little to count as visible.
    QTest::newRow("only in the 10 px margin") << IntRect{-900, 0, 5, 600} << 0 << centred << false;
    QTest::newRow("stored") << IntRect{40, 30, 1040, 730} << 0 << QRect(40, 30, 1000, 700) << false;
    // The window keeps its stored place although it runs past the right and bottom edges; it is
    // neither moved nor clipped.
    QTest::newRow("partly visible") << IntRect{1800, 900, 2800, 1600} << 0 << QRect(1800, 900, 1000, 700) << false;
    QTest::newRow("maximised") << IntRect{40, 30, 1040, 730} << 1 << QRect(40, 30, 1000, 700) << true;
}

void FrameLayoutTest::placement() {
    QFETCH(IntRect, stored);
    QFETCH(int, state);
    const Placement placement = PlaceMainWindow(QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1080), stored, state);
    QTEST(placement.geometry, "expected");
    QTEST(placement.maximized, "maximized");
}

// 1920 x 1080 at a scale factor of 2 leaves less than the window's height: it is
// centred across, and its top stays on the screen.
void FrameLayoutTest::placementOnASmallScreen() {
    const Placement placement = PlaceMainWindow(QRect(0, 0, 960, 510), QRect(0, 0, 960, 540), IntRect{-1, -1, -1, -1}, 0);
    // Across, (960 - 900) / 2 = 30. Down, 510 - 580 is negative, so centring would put the title
    // bar above the screen; the top is held at 0.
    QCOMPARE(placement.geometry, QRect(30, 0, 900, 580));
}

}  // namespace vidmill

QTEST_MAIN(vidmill::FrameLayoutTest)
#include "FrameLayoutTest.moc"
