#include "UiTestSupport.h"
#include "i18n/LangMgr.h"
#include "panels/CInStylMenuButton.h"
#include "panels/CStyleMenu.h"
#include "panels/ParametersWnd.h"

#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace vidmill {

namespace {

// Two groups: "short" with two profiles, "long" with ten (taller than the popup).
Catalogue TestCatalogue() {
    Catalogue catalogue;
    LeftShowItem small{"", "short", "", {}};
    small.profiles = {ConvertSetting{"", "one", "", "avi", "", {}}, ConvertSetting{"", "two", "", "mp4", "", {}}};
    LeftShowItem large{"", "long", "", {}};
    for (int i = 0; i < 10; ++i) {
        large.profiles.push_back(ConvertSetting{"", "p" + std::to_string(i), "", "mkv", "", {}});
    }
    catalogue.push_back(small);
    catalogue.push_back(large);
    return catalogue;
}

// The popup open over a button-sized rectangle in the middle of the screen.
struct OpenChooser {
    OpenChooser() : popup(catalogue, languages, nullptr) {
        popup.Preselect(0, -1);
        popup.Open(QRect(100, 400, 300, 30));
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
    }
    Catalogue catalogue = TestCatalogue();
    LangMgr languages;
    ParametersWnd popup;
};

void Wheel(QWidget* widget, int delta) {
    const QPointF at(20, 20);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

class ChooserTest : public QObject {
    Q_OBJECT
private slots:
    void opensAboveTheButtonWithThePreselection();
    void hoveringAGroupShowsItsProfiles();
    void passingBelowTheGroupsForgetsTheGroup();
    void keysMoveTheHotItemAndReturnChooses();
    void escClickOutsideAndFocusLossChooseNothing();
    void wheelAndScrollButtons();
    void selectingScrollsTheItemIntoView();
};

void ChooserTest::opensAboveTheButtonWithThePreselection() {
    Catalogue catalogue = TestCatalogue();
    LangMgr languages;
    ParametersWnd popup(catalogue, languages, nullptr);
    popup.Preselect(1, 7);
    popup.Open(QRect(100, 400, 300, 30));
    QCOMPARE(popup.geometry(), QRect(100, 400 - ParametersWnd::kHeight, ParametersWnd::kMinimumWidth,
                                     ParametersWnd::kHeight));
    QCOMPARE(popup.LeftList()->Count(), 2);
    QCOMPARE(popup.LeftList()->HotIndex(), 1);
    QCOMPARE(popup.RightList()->Count(), 10);
    QCOMPARE(popup.RightList()->HotIndex(), 7);
    // Titles without texts show their keys, with the extension.
    QCOMPARE(popup.RightList()->ItemAt(7).title, QStringLiteral("p7(*.mkv)"));
    // The preselection is not a choice.
    QCOMPARE(popup.ChosenProfile(), -1);
    // A wider button gives a wider popup.
    popup.Close();
    popup.Open(QRect(50, 400, 700, 30));
    QCOMPARE(popup.width(), 700);
    // Kept on the screen: below a button at the top, inside the right edge.
    popup.Close();
    const QRect screen = popup.screen()->availableGeometry();
    popup.Open(QRect(screen.right() - 100, screen.top() + 20, 300, 30));
    QCOMPARE(popup.geometry().top(), screen.top() + 50);
    QCOMPARE(popup.geometry().right(), screen.right());
}

void ChooserTest::hoveringAGroupShowsItsProfiles() {
    OpenChooser open;
    ParametersWnd& popup = open.popup;
    QCOMPARE(popup.RightList()->Count(), 2);
    QTest::mouseMove(popup.LeftList(), QPoint(50, 25 + 5));
    QCOMPARE(popup.ChosenGroup(), 1);
    QCOMPARE(popup.RightList()->Count(), 10);
    QCOMPARE(popup.RightList()->HotIndex(), -1);
    // Moving straight onto the profiles keeps the group; a click chooses.
    QTest::mouseMove(popup.RightList(), QPoint(100, 2 * 48 + 10));
    QCOMPARE(popup.LeftList()->HotIndex(), 1);
    QCOMPARE(popup.RightList()->HotIndex(), 2);
    QSignalSpy closed(&popup, &ParametersWnd::closed);
    QTest::mouseClick(popup.RightList(), Qt::LeftButton, {}, QPoint(100, 2 * 48 + 10));
    QCOMPARE(closed.count(), 1);
    QVERIFY(!popup.isVisible());
    QCOMPARE(popup.ChosenGroup(), 1);
    QCOMPARE(popup.ChosenProfile(), 2);
}

void ChooserTest::passingBelowTheGroupsForgetsTheGroup() {
    OpenChooser open;
    ParametersWnd& popup = open.popup;
    QTest::mouseMove(popup.LeftList(), QPoint(50, 25 + 5));
    QSignalSpy hot(popup.LeftList(), &CStyleMenu::hotChanged);
    QTest::mouseMove(popup.LeftList(), QPoint(50, 100));
    QTest::mouseMove(popup.LeftList(), QPoint(50, 110));
    // Reported on every move over no item; the profiles of the last group stay.
    QCOMPARE(hot.count(), 2);
    QCOMPARE(popup.ChosenGroup(), -1);
    QCOMPARE(popup.RightList()->Count(), 10);
    QTest::mouseClick(popup.RightList(), Qt::LeftButton, {}, QPoint(100, 20));
    QVERIFY(!popup.IsOpen());
    QCOMPARE(popup.ChosenGroup(), -1);
}

void ChooserTest::keysMoveTheHotItemAndReturnChooses() {
    OpenChooser open;
    ParametersWnd& popup = open.popup;
    QTest::mouseMove(popup.LeftList(), QPoint(50, 25 + 5));
    QCOMPARE(popup.KeyList(), popup.LeftList());
    // Up from the first group wraps to the last, Down from the last to the first.
    QTest::keyClick(&popup, Qt::Key_Down);
    QCOMPARE(popup.LeftList()->HotIndex(), 0);
    QCOMPARE(popup.RightList()->Count(), 2);
    QTest::keyClick(&popup, Qt::Key_Up);
    QCOMPARE(popup.LeftList()->HotIndex(), 1);
    QCOMPARE(popup.RightList()->Count(), 10);
    // Right moves the keys to the profiles; Up wraps to the last one, scrolled into view.
    QTest::keyClick(&popup, Qt::Key_Right);
    QCOMPARE(popup.KeyList(), popup.RightList());
    QTest::keyClick(&popup, Qt::Key_Up);
    QCOMPARE(popup.RightList()->HotIndex(), 9);
    CStyleMenu* profiles = popup.RightList();
    QCOMPARE(profiles->ScrollOffset(), profiles->TotalHeight() - profiles->height());
    QTest::keyClick(&popup, Qt::Key_Down);
    QCOMPARE(profiles->HotIndex(), 0);
    QCOMPARE(profiles->ScrollOffset(), 0);
    QTest::keyClick(&popup, Qt::Key_Down);
    QTest::keyClick(&popup, Qt::Key_Return);
    QVERIFY(!popup.IsOpen());
    QCOMPARE(popup.ChosenGroup(), 1);
    QCOMPARE(popup.ChosenProfile(), 1);
}

void ChooserTest::escClickOutsideAndFocusLossChooseNothing() {
    {
        OpenChooser open;
        QTest::mouseMove(open.popup.RightList(), QPoint(100, 20));
        QTest::keyClick(&open.popup, Qt::Key_Escape);
        QVERIFY(!open.popup.IsOpen());
        QCOMPARE(open.popup.ChosenProfile(), -1);
    }
    {
        OpenChooser open;
        QTest::mouseMove(open.popup.RightList(), QPoint(100, 20));
        QTest::mouseClick(&open.popup, Qt::LeftButton, {}, QPoint(-20, 300));
        QVERIFY(!open.popup.IsOpen());
        QCOMPARE(open.popup.ChosenProfile(), -1);
    }
    {
        OpenChooser open;
        QLineEdit elsewhere;
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        elsewhere.activateWindow();
        elsewhere.setFocus();
        QTRY_VERIFY(!open.popup.IsOpen());
        QCOMPARE(open.popup.ChosenProfile(), -1);
    }
}

void ChooserTest::wheelAndScrollButtons() {
    OpenChooser open;
    QTest::mouseMove(open.popup.LeftList(), QPoint(50, 25 + 5));
    CStyleMenu* list = open.popup.RightList();
    const int limit = list->TotalHeight() - list->height();
    QVERIFY(limit > 0);
    QVERIFY(!list->ScrollButton(true)->isVisible());
    QVERIFY(list->ScrollButton(false)->isVisible());
    // Wheel notches over the popup go to the list the mouse last moved over.
    QTest::mouseMove(list, QPoint(100, 60));
    Wheel(&open.popup, -120);
    QCOMPARE(list->ScrollOffset(), CStyleMenu::kWheelStep);
    QVERIFY(list->ScrollButton(true)->isVisible());
    Wheel(list, 2 * 120);
    QCOMPARE(list->ScrollOffset(), 0);
    QVERIFY(!list->ScrollButton(true)->isVisible());
    // A click on a scroll button moves half an item; the end is a bound.
    QTest::mouseClick(list->ScrollButton(false), Qt::LeftButton);
    QCOMPARE(list->ScrollOffset(), list->ItemHeight() / 2);
    Wheel(list, -120 * 1000);
    QCOMPARE(list->ScrollOffset(), limit);
    QVERIFY(!list->ScrollButton(false)->isVisible());
    // Resting on the top button scrolls up by itself until the mouse leaves.
    QTest::mouseMove(list->ScrollButton(true), QPoint(20, 8));
    QTRY_VERIFY(list->ScrollOffset() < limit - 2 * CStyleMenu::kHoverStep);
    QVERIFY(list->ScrollButton(true)->Scrolling());
    QTest::mouseMove(list, QPoint(100, 80));
    QTRY_VERIFY(!list->ScrollButton(true)->Scrolling());
    const int stopped = list->ScrollOffset();
    QTest::qWait(50);
    QCOMPARE(list->ScrollOffset(), stopped);
}

void ChooserTest::selectingScrollsTheItemIntoView() {
    CStyleMenu list(48);
    list.resize(200, 148);
    for (int i = 0; i < 10; ++i) {
        list.AddItem(QString(), QStringLiteral("item"), QStringLiteral("text"));
    }
    list.SelectIndex(2);  // 96 < 148 - 16: stays at the top
    QCOMPARE(list.ScrollOffset(), 0);
    list.SelectIndex(4);  // just under the top scroll button
    QCOMPARE(list.ScrollOffset(), 4 * 48 - CStyleMenu::kScrollButtonHeight);
    list.SelectIndex(9);  // no further than the end
    QCOMPARE(list.ScrollOffset(), list.TotalHeight() - 148);
    QCOMPARE(list.HotIndex(), 9);
    list.RemoveAll();
    QCOMPARE(list.ScrollOffset(), 0);
    QCOMPARE(list.HotIndex(), -1);
}

}  // namespace vidmill

QTEST_MAIN(vidmill::ChooserTest)
#include "ChooserTest.moc"
