/*
 * Checks the hand-made controls: dialogs whose children follow their anchors, picture buttons, the
 * picture fitting rule and hyperlinks. Most tests build a control on the stack, change its state
 * or size and compare the result at once. The picture test takes its files from a temporary
 * program folder, and the fitting test runs once for each row of its data function. The hyperlink
 * test replaces the opener with a function of fixed result, so no browser is started.
 */
#include "UiTestSupport.h"
#include "controls/CBaseWnd.h"
#include "controls/CButtonST.h"
#include "controls/CHyperLink.h"
#include "controls/CResizableDialog.h"
#include "pictures/Pictures.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vidmill {

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void anchoredControlsFollowTheDialog();
    void dialogStopsAtItsInitialSize();
    void buttonFramesByState();
    void buttonPicturesAreDrawnForTheScreen();
    void fitPicture_data();
    void fitPicture();
    void hyperlinkFailureShowsMessageAndCopiesTarget();
};

void ControlsTest::anchoredControlsFollowTheDialog() {
    CResizableDialog dialog(QSize(300, 200), nullptr);
    auto* list = new QWidget(&dialog);
    list->setGeometry(10, 10, 280, 150);  // 10 px from every edge but the bottom (40)
    auto* ok = new QPushButton(&dialog);
    ok->setGeometry(210, 170, 80, 20);
    auto* middle = new QWidget(&dialog);
    middle->setGeometry(140, 90, 20, 20);
    // The dialog grows by 200 in both directions. The list's top left stays and its bottom right
    // moves by 200, so 280x150 becomes 480x350. The button has both corners at the bottom right
    // and moves from 210,170 to 410,370 unchanged in size. The centred widget moves by half the
    // growth, from 140,90 to 240,190.
    dialog.AddAnchor(list, anchor::kTopLeft, anchor::kBottomRight);
    dialog.AddAnchor(ok, anchor::kBottomRight, anchor::kBottomRight);
    dialog.AddAnchor(middle, anchor::kCenter, anchor::kCenter);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.resize(500, 400);
    QCOMPARE(list->geometry(), QRect(10, 10, 480, 350));
    QCOMPARE(ok->geometry(), QRect(410, 370, 80, 20));
    QCOMPARE(middle->geometry(), QRect(240, 190, 20, 20));
}

void ControlsTest::dialogStopsAtItsInitialSize() {
    CResizableDialog dialog(QSize(300, 200), nullptr);
    auto* child = new QWidget(&dialog);
    dialog.AddAnchor(child, anchor::kTopLeft);
    // Both sides are below the initial size, so the dialog goes back to 300x200 instead of taking
    // 100x50.
    dialog.resize(100, 50);
    QCOMPARE(dialog.size(), QSize(300, 200));
    // A panel inside another window is sized by its owner.
    QWidget owner;
    // Declared after its owner so that it is destroyed first; the other way round the owner would
    // delete a child that lives on the stack.
    CResizableDialog panel(QSize(300, 200), &owner);
    panel.AddAnchor(new QWidget(&panel), anchor::kTopLeft);
    panel.resize(100, 50);
    QCOMPARE(panel.size(), QSize(100, 50));
}

void ControlsTest::buttonFramesByState() {
    // A strip without transparency: magenta is see-through.
    QPixmap strip(128, 32);
    strip.fill(QColor(255, 0, 255));
    CButtonST button;
    button.SetBitmaps(strip);
    // The 128x32 strip holds four frames side by side, so the button takes the size of one, 32x32.
    QCOMPARE(button.size(), QSize(32, 32));
    // The caller's pixmap must stay as it was: making magenta see-through may not add an alpha
    // channel to it.
    QVERIFY(!strip.hasAlphaChannel());
    QCOMPARE(button.CurrentFrame(), CButtonST::kNormal);
    button.setCheckable(true);
    button.setChecked(true);
    QCOMPARE(button.CurrentFrame(), CButtonST::kPressed);
    // The button is still checked here, so this shows that disabled takes precedence over pressed.
    button.setEnabled(false);
    QCOMPARE(button.CurrentFrame(), CButtonST::kDisabled);

    button.setToolTip(QStringLiteral("kept"));
    // An empty text leaves the present tooltip alone instead of clearing it.
    button.SetTooltipText(QString());
    QCOMPARE(button.toolTip(), QStringLiteral("kept"));
    button.SetTooltipText(QStringLiteral("Start"));
    QCOMPARE(button.toolTip(), QStringLiteral("Start"));
}

void ControlsTest::buttonPicturesAreDrawnForTheScreen() {
    test::UiProgramFolder folder;
    for (const char* name : {"add_file", "add_dir", "delete", "start", "pause", "stop", "options"}) {
        // Twice the pixels at a scale factor of 2: nothing is scaled up.
        const QPixmap strip = RenderSvg(QString::fromStdString(folder.dir().path().string()) + "/icons/buttons/" + name + ".svg",
                                        QSize(128, 32), 2.0);
        QVERIFY2(!strip.isNull(), name);
        QCOMPARE(strip.size(), QSize(256, 64));
        QCOMPARE(strip.devicePixelRatio(), 2.0);
        // The four frames differ (hot and pressed faces, grey disabled picture).
        const QImage image = strip.toImage();
        // A frame is 64 pixels wide at this scale, so the copies at x = 0, 64 and 192 are the
        // first, second and fourth frames.
        QVERIFY(image.copy(0, 0, 64, 64) != image.copy(64, 0, 64, 64));
        QVERIFY(image.copy(0, 0, 64, 64) != image.copy(192, 0, 64, 64));
    }
    const QIcon icon = ProgramIcon();
    QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));

    // Bitmap pictures come drawn at twice the size for a scaled screen, at the same
    // size in device-independent pixels.
    const QString data = QString::fromStdString(folder.dir().path().string());
    for (const char* name : {"/icons/divx_movie.png", "/icons/group_common.png", "/icons/general video_16.bmp",
                             "/devicepic/device.bmp"}) {
        const QImage plain = LoadScreenPicture(data + name, 1.0);
        const QImage sharp = LoadScreenPicture(data + name, 2.0);
        QVERIFY2(!plain.isNull() && !sharp.isNull(), name);
        QCOMPARE(plain.devicePixelRatio(), 1.0);
        QCOMPARE(sharp.size(), plain.size() * 2);
        // Twice the pixels at a ratio of 2 must give the plain picture's size again, or layouts
        // would change with the screen's scale.
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(plain.size()));
    }
    // A picture without a twin is drawn as it is.
    QImage(10, 8, QImage::Format_RGB32).save(data + "/single.png");
    const QImage single = LoadScreenPicture(data + "/single.png", 2.0);
    QCOMPARE(single.size(), QSize(10, 8));
    QCOMPARE(single.devicePixelRatio(), 1.0);
}

void ControlsTest::fitPicture_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QRect>("expected");
    // The width limits: 240 * 360 / 640 gives a height of 135, rounded down to the even 134, and
    // (218 - 134) / 2 leaves 42 above.
    QTest::newRow("wide into tall") << QSize(640, 360) << QSize(240, 218) << QRect(0, 42, 240, 134);
    // The height limits: 218 * 360 / 640 is 122.6, which becomes 122, and (240 - 122) / 2 leaves
    // 59 on the left.
    QTest::newRow("tall into wide") << QSize(360, 640) << QSize(240, 218) << QRect(59, 0, 122, 218);
    // Only the computed side is made even: the width goes from 101 to 100, while the height keeps
    // the area's odd 101.
    QTest::newRow("odd width rounds down to even") << QSize(100, 100) << QSize(300, 101) << QRect(100, 0, 100, 101);
    QTest::newRow("same shape") << QSize(320, 240) << QSize(160, 120) << QRect(0, 0, 160, 120);
    QTest::newRow("empty picture") << QSize(0, 0) << QSize(160, 120) << QRect();
}

void ControlsTest::fitPicture() {
    QFETCH(QSize, picture);
    QFETCH(QSize, area);
    QTEST(FitPictureRect(picture, area), "expected");
}

void ControlsTest::hyperlinkFailureShowsMessageAndCopiesTarget() {
    QCOMPARE(HyperlinkErrorText(2), QStringLiteral("The specified file was not found."));
    QCOMPARE(HyperlinkErrorText(99), QStringLiteral("Unknown Error (99) occurred."));
    QCOMPARE(OpenWithDesktop(QStringLiteral("/no/such/folder/file.txt")), 3);

    CHyperLink link;
    link.SetText(QStringLiteral("Visit the Vidmill website"));
    link.SetTarget(QStringLiteral("https://vidmill.example.org/"));
    QCOMPARE(link.toolTip(), QStringLiteral("https://vidmill.example.org/"));
    QCOMPARE(link.size(), link.sizeHint());
    link.SetOpener([](const QString&) { return 31; });
    QString shown;
    // Queued before Open() because the message box blocks there in its own event loop. The timer
    // fires inside that loop, keeps the text and closes the box; without it the test would hang.
    QTimer::singleShot(0, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    QVERIFY(!link.Open());
    QCOMPARE(shown, QStringLiteral("Unable to open hyperlink:\n\nThere is no application associated\nwith the given "
                                   "filename extension."));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://vidmill.example.org/"));
    // A failed opening must not mark the link as visited; only the successful result 42 below
    // does.
    QVERIFY(!link.Visited());

    link.SetOpener([](const QString&) { return 42; });
    QVERIFY(link.Open());
    QVERIFY(link.Visited());
}

}  // namespace vidmill

QTEST_MAIN(vidmill::ControlsTest)
#include "ControlsTest.moc"
