// vidmill-ui-tryout OUTDIR [LOOK LANGUAGE]: goes through the main panel and the small
// dialogs as a new user would (opens the profile chooser, hovers groups, picks a
// profile, types output folders, opens every dialog, the options on their conversion
// page) and saves what the screen shows at each step as PNG files, for people to look
// at. Run it under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bin/vidmill-ui-tryout OUTDIR
// Without LOOK and LANGUAGE it goes through every look in English and Simplified Chinese.
// "vidmill-ui-tryout --convert OUTDIR" converts a folder of generated clips through the
// window, step by step. "vidmill-ui-tryout --screen FILE" saves what the whole screen shows (to look at the
// real program started on the same display).
#include "TryoutConversion.h"
#include "GenerateClip.h"
#include "UiTestSupport.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CConfigSheet.h"
#include "dialogs/CCustomSplitDlg.h"
#include "dialogs/CErrorListDlg.h"
#include "dialogs/CResolutionDlg.h"
#include "frame/CMainFrame.h"
#include "frame/CommandIds.h"
#include "panels/CItemList.h"
#include "panels/CListWnd.h"
#include "panels/CParamWnd.h"
#include "panels/CMainWnd.h"
#include "panels/ChooserButton.h"
#include "panels/ParametersWnd.h"
#include "panels/CStyleMenu.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vidmill {

namespace {

// Names each picture OUT/PREFIX-NAME.png, so a name used twice within one pass overwrites the
// earlier picture. It grabs from the screen instead of rendering the widget, so popups, warnings
// and neighbouring windows that lie over the area are in the picture too.
class Tryout {
public:
    Tryout(QString out, QString prefix) : out_(std::move(out)), prefix_(std::move(prefix)) {}

    // What the screen shows over the area.
    void Shot(const char* name, const QRect& area) {
        // The wait runs the event loop, so pending repaints reach the screen before the grab.
        // Timers that fall due can also fire in here.
        QTest::qWait(80);
        // Window 0 stands for the whole screen, so the area is in screen coordinates, not in those
        // of a widget.
        const QPixmap pixmap = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                                            area.height());
        const QString file = QStringLiteral("%1/%2-%3.png").arg(out_, prefix_, QLatin1String(name));
        // Saving does not create the folder. A failure is only reported, and the pass goes on with
        // the next step.
        if (!pixmap.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        }
    }
    // frameGeometry includes the window manager's frame. The margin of 4 pixels shows a little of
    // what lies around it.
    void Shot(const char* name, QWidget* window) { Shot(name, window->frameGeometry().adjusted(-4, -4, 4, 4)); }

private:
    QString out_;
    QString prefix_;
};

// Waits until the window is on the screen, as a grab before that would show what is behind it. A
// timeout is reported but stops nothing.
void Expose(QWidget* window) {
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "%s was not shown\n", qPrintable(window->objectName()));
    }
}

// Null while the main panel has no such child, so callers check the result.
ParametersWnd* Popup(CMainFrame& frame) { return frame.MainWnd()->findChild<ParametersWnd*>(); }

// Rests the mouse on the item, scrolled into view first as a user would.
void Hover(CStyleMenu* list, int index) {
    // The item's upper edge in the visible part of the list. With items 24 high and an offset of
    // 48, item 7 starts at 7 * 24 - 48 = 120.
    const int top = index * list->ItemHeight() - list->ScrollOffset();
    // An item reaching into the strip of a scroll button at either end counts as out of view. The
    // scroll aims to put it just below the upper strip.
    if (top < CStyleMenu::kScrollButtonHeight || top + list->ItemHeight() > list->height() - CStyleMenu::kScrollButtonHeight) {
        list->ScrollBy(top - CStyleMenu::kScrollButtonHeight);
    }
    // The offset is read again here because ScrollBy may have changed it, so the value of top no
    // longer serves.
    QTest::mouseMove(list, QPoint(list->width() / 2,
                                  index * list->ItemHeight() - list->ScrollOffset() + list->ItemHeight() / 2));
    // The X server reports the pointer's move a moment later.
    QTest::qWait(60);
}

// The chooser: open it, hover a group and a profile, pick it.
void TryChooser(Tryout& tryout, CMainFrame& frame, int group, int profile, const char* name) {
    // Taken before the popup opens, so that the shots of one run show the same part of the screen
    // and can be compared.
    const QRect area = frame.frameGeometry();
    const std::string prefix(name);
    // The steps inside the popup are queued before the click that opens it. The "-chosen" shot
    // follows as soon as that click returns, so it relies on these steps having closed the popup
    // by then. Area and prefix are copied; tryout is held by reference and must outlive the timer.
    QTimer::singleShot(150, &frame, [&tryout, &frame, group, profile, area, prefix] {
        ParametersWnd* popup = Popup(frame);
        if (popup == nullptr) {
            std::fprintf(stderr, "the chooser did not open\n");
            return;
        }
        tryout.Shot((prefix + "-open").c_str(), area);
        Hover(popup->LeftList(), group);
        Hover(popup->RightList(), profile);
        tryout.Shot((prefix + "-hover").c_str(), area);
        // Resting there shows a description that the item cuts short.
        QTest::qWait(900);
        // The area is 200 pixels wider to the right, for a description that reaches past the
        // window's edge.
        tryout.Shot((prefix + "-rest").c_str(), area.adjusted(0, 0, 200, 0));
        CStyleMenu* profiles = popup->RightList();
        // Uses the same row arithmetic as Hover, which has already scrolled the profile into view,
        // so the point lies inside the list. Rows count from 0.
        QTest::mouseClick(profiles, Qt::LeftButton, {},
                          QPoint(profiles->width() / 2, profile * profiles->ItemHeight() - profiles->ScrollOffset() +
                                                            profiles->ItemHeight() / 2));
        // A popup left open would cover the later shots, so it is closed here after the report.
        if (popup->IsOpen()) {
            std::fprintf(stderr, "%s: the click chose nothing\n", prefix.c_str());
            popup->Close();
        }
    });
    QTest::mouseClick(frame.MainWnd()->Chooser(), Qt::LeftButton);
    tryout.Shot((prefix + "-chosen").c_str(), area);
}

// Types two output folders: a nested one that does not exist yet, and one that cannot be created.
// Both lie in the temporary folder, so nothing is left among the user's files.
void TryFolders(Tryout& tryout, CMainFrame& frame, const test::TempDir& dir) {
    QComboBox* box = frame.MainWnd()->FolderBox();
    box->setFocus();
    // With everything selected, the typed path replaces the present text instead of being added to
    // it.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QString::fromStdString((dir / "Converted" / "Holiday").string()));
    // Leaving the box creates the folder and puts it first.
    QTest::keyClick(box, Qt::Key_Tab);
    tryout.Shot("folder-new", &frame);
    box->showPopup();
    tryout.Shot("folder-history", &frame);
    box->hidePopup();
    box->setFocus();
    box->lineEdit()->selectAll();
    // A plain file takes the place of the parent folder, so creating "inside" below it must fail.
    test::WriteFileBytes(dir / "a-file", "x");
    QTest::keyClicks(box->lineEdit(), QString::fromStdString((dir / "a-file" / "inside").string()));
    QTest::keyClick(box, Qt::Key_Tab);
    tryout.Shot("folder-refused", &frame);
    // The warning has to be closed, or it would stay over the window in the steps that follow.
    if (auto* warning = frame.MainWnd()->findChild<QMessageBox*>()) {
        warning->accept();
    }
}

// Dialogs are shown with open(), which returns at once, so the steps can go on while a dialog is
// up. Each dialog lives in its own block and is gone before the next one appears.
void TryDialogs(Tryout& tryout, CMainFrame& frame) {
    const LangMgr& languages = frame.Languages();
    {
        CAboutDlg about(languages, &frame);
        about.open();
        Expose(&about);
        tryout.Shot("about", &about);
        about.accept();
        // Accepting starts a fade, and a wait of three fade steps catches the box partly faded.
        // The wait after the shot keeps the box alive until it has hidden itself.
        QTest::qWait(3 * CAboutDlg::kFadeStepMs);
        tryout.Shot("about-fading", &about);
        if (!QTest::qWaitFor([&about] { return !about.isVisible(); })) {
            std::fprintf(stderr, "the about box did not close\n");
        }
    }
    for (const int mode : {CCustomSplitDlg::kBySize, CCustomSplitDlg::kByTime}) {
        CCustomSplitDlg split(languages, mode, &frame);
        split.open();
        Expose(&split);
        // A negative value is refused in both modes, so OK brings up the warning instead of
        // closing the dialog.
        QTest::keyClicks(split.Edit(), QStringLiteral("-2"));
        tryout.Shot(mode == 0 ? "split-size" : "split-time", &split);
        split.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // The warning may be larger than the dialog, hence the wider margin around it.
        tryout.Shot(mode == 0 ? "split-size-refused" : "split-time-refused", split.frameGeometry().adjusted(-80, -60, 80, 60));
        if (auto* warning = split.findChild<QMessageBox*>()) {
            warning->accept();
        }
    }
    {
        CResolutionDlg size(languages, &frame);
        size.open();
        Expose(&size);
        QTest::keyClicks(size.WidthEdit(), QStringLiteral("1280"));
        QTest::keyClicks(size.HeightEdit(), QStringLiteral("720"));
        tryout.Shot("framesize", &size);
        size.ReferenceList()->showPopup();
        // Leaves 200 pixels above and 300 below, so the open list fits whether it unfolds upwards
        // or downwards.
        tryout.Shot("framesize-list", size.frameGeometry().adjusted(-10, -200, 60, 300));
        size.ReferenceList()->hidePopup();
    }
    {
        // Each entry holds two fields parted by the separator. The third starts with the
        // separator, which shows how an empty first field looks.
        CErrorListDlg errors(languages,
                             {QStringLiteral("/data/ann/Videos/broken clip.avi|Invalid data found when processing input"),
                              QStringLiteral("/data/ann/Videos/notes.txt|No video or audio stream"),
                              QStringLiteral("|/media/usb/missing.mkv")},
                             QLatin1Char('|'), &frame);
        errors.open();
        Expose(&errors);
        tryout.Shot("errorlist", &errors);
        // The larger size shows how the layout uses the extra room.
        errors.resize(errors.size() + QSize(160, 60));
        tryout.Shot("errorlist-larger", &errors);
    }
    // The button is found by its object name, so renaming it breaks this step.
    QTest::mouseClick(frame.MainWnd()->findChild<QPushButton*>(QStringLiteral("1236")), Qt::LeftButton);
    if (QWidget* log = frame.LogWindow()) {
        Expose(log);
        tryout.Shot("log", log);
        log->close();
    }
}

// Shoots the modal dialog that opens next and closes it.
void ShootNextDialog(Tryout& tryout, const char* name) {
    // Must be called before the action that opens the dialog, since a modal dialog can hold up the
    // caller until it closes. The name is kept as a bare pointer, so pass a string literal.
    QTimer::singleShot(300, [&tryout, name] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            tryout.Shot(name, dialog);
            // Only a QDialog is closed here; another kind of modal widget would stay open.
            if (auto* modal = qobject_cast<QDialog*>(dialog)) {
                modal->accept();
            }
        } else {
            std::fprintf(stderr, "%s did not open\n", name);
        }
    });
}

// Adds a wide-screen PAL clip (stored 720x576, pixels 64:45) and a text file: the error
// list names the text file; then custom entries in the parameter lists, opened, and the
// clip's properties.
void TryTaskPanels(Tryout& tryout, CMainFrame& frame, const test::TempDir& dir) {
    // The stored width of 720 times 64/45 gives 1024, so the clip is shown as 1024x576, which is
    // 16:9. The properties dialog can thus show a frame size that differs from the stored one.
    test::ClipSpec spec;
    spec.width = 720;
    spec.height = 576;
    spec.seconds = 0.5;
    spec.sample_aspect_num = 64;
    spec.sample_aspect_den = 45;
    const std::filesystem::path clips = dir / "Holiday videos";
    std::filesystem::create_directories(clips);
    test::GenerateClip(clips / "beach (PAL wide).mp4", spec);
    std::ofstream(clips / "shopping list.txt") << "bread\n";
    CListWnd& list = *frame.ListWnd();
    ShootNextDialog(tryout, "errorlist-added");
    list.AddPaths({QString::fromStdString((clips / "beach (PAL wide).mp4").string()),
                   QString::fromStdString((clips / "shopping list.txt").string())});
    // Leaves only the first row selected, whatever adding the files selected before.
    list.List()->clearSelection();
    list.List()->SetRowSelected(0, true);

    CParamWnd& params = *frame.ParamWnd();
    CParamWnd::Dialogs dialogs;
    // Fixed answers stand in for the two dialogs, so no modal window interrupts the shots. The
    // subtitle path is long on purpose of width and names a file that is not created here; clips
    // is copied because the function may be called after this one returns.
    dialogs.frameSize = [](const QSize&) -> std::optional<QSize> { return QSize(1234, 576); };
    dialogs.subtitleFile = [clips](const QString&) {
        return QString::fromStdString((clips / "Subtitles for the summer holidays/beach day.en.srt").string());
    };
    params.SetDialogs(dialogs);
    // The last entry is taken by count, so the step does not depend on how many sizes are listed
    // above it.
    params.OnFrameSizeChosen(params.FrameSizeList()->count() - 1);
    params.OnSubtitleChosen(2);
    const QRect area = frame.frameGeometry().adjusted(0, 0, 300, 200);
    tryout.Shot("params-custom", area);
    for (QComboBox* box : {params.FrameSizeList(), params.SubtitleList()}) {
        box->showPopup();
        tryout.Shot(box == params.FrameSizeList() ? "params-framesize-list" : "params-subtitle-list", area);
        box->hidePopup();
    }
    ShootNextDialog(tryout, "properties-anamorphic");
    frame.Commands().Execute(cmd::kProperty);
    // The options dialog, on its conversion page.
    QTimer::singleShot(300, [&tryout] {
        // Any other modal widget gives null and is left alone. Rejecting closes the dialog as
        // Cancel does.
        if (auto* options = qobject_cast<CConfigSheet*>(QApplication::activeModalWidget())) {
            options->Tabs()->setCurrentIndex(1);
            tryout.Shot("options-conversion", options);
            options->reject();
        }
    });
    frame.Commands().Execute(cmd::kOptions);
}

// One complete pass for a look, color and language. Each pass gets its own program folder and
// core, so nothing chosen in one pass shows in the next. The folder is declared before the frame
// because the frame uses its core and must be destroyed first.
void Run(const QString& out, const char* look, int color, const char* language, const char* tag) {
    test::UiProgramFolder folder;
    const std::string settings = std::string("<showmenu>true</showmenu><skinstyle>") + look + "</skinstyle><skincolor>" +
                                 std::to_string(color) + "</skincolor><language>" + language + "</language>";
    CMainFrame frame(folder.StartCore(settings));
    // The window ends at x = 940, so shots reaching 300 pixels further, to 1240, still fit a
    // screen 1280 wide.
    frame.setGeometry(40, 40, 900, 580);
    frame.show();
    Expose(&frame);
    frame.activateWindow();
    // Without an active window the focus changes in TryFolders would not take place, and leaving
    // the folder box would do nothing.
    if (!QTest::qWaitForWindowActive(&frame)) {
        std::fprintf(stderr, "the window did not become active\n");
    }
    // Color 0 is left out of the prefix: "normal" with 0 and "en" gives "normal-en", "simple" with
    // 4 and "zh" gives "simple4-zh".
    Tryout tryout(out, QStringLiteral("%1%2-%3").arg(QLatin1String(look)).arg(color == 0 ? QString() : QString::number(color)).arg(QLatin1String(tag)));
    tryout.Shot("window", &frame);
    TryChooser(tryout, frame, 2, 1, "chooser-mobile");
    TryChooser(tryout, frame, 0, 7, "chooser-common");
    TryChooser(tryout, frame, 7, 2, "chooser-audio");
    TryFolders(tryout, frame, folder.dir());
    TryDialogs(tryout, frame);
    TryTaskPanels(tryout, frame, folder.dir());
}

}  // namespace

}  // namespace vidmill

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vidmill-ui-tryout OUTDIR [LOOK LANGUAGE]\n");
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // The two options need exactly one argument after them. OUTDIR with a LOOK but no LANGUAGE
    // also makes argc 3, matches neither option, and goes through everything.
    if (argc == 3 && std::strcmp(argv[1], "--convert") == 0) {
        return vidmill::TryConversion(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && std::strcmp(argv[1], "--screen") == 0) {
        return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    struct Look {
        const char* style;
        int color;
    };
    const Look looks[] = {{"normal", 0}, {"aroma", 0}, {"simple", 0}, {"simple", 4}, {"aroma", 1}};
    // The first string is matched against LANGUAGE and used in file names; the second goes into
    // the settings.
    const char* languages[][2] = {{"en", "English"}, {"zh", "简体中文"}};
    for (const Look& look : looks) {
        for (const auto& language : languages) {
            // The filter works only when both LOOK and LANGUAGE are given, and then skips the
            // colored variants: "simple zh" runs color 0 but not 4. A pair that matches nothing
            // takes no pictures and still returns 0.
            if (argc >= 4 && (std::strcmp(argv[2], look.style) != 0 || std::strcmp(argv[3], language[0]) != 0 || look.color != 0)) {
                continue;
            }
            vidmill::Run(out, look.style, look.color, language[1], language[0]);
        }
    }
    return 0;
}
