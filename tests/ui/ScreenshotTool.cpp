// vidmill-ui-screenshots OUTDIR: draws the main frame in every look and in English,
// Simplified Chinese and German, with its Tool menu open, and the update windows (the
// dialog while downloading, the offer of a new version), into PNG files for people to
// look at (scripts/screenshots.sh runs it under Xvfb, also at a scale factor of 2).
#include "UiTestSupport.h"
#include "frame/CMainFrame.h"
#include "updates/CUpdateTip.h"
#include "updates/UpdateDlg.h"
#include "updates/UpdateOffer.h"
#include "updates/UpdateState.h"
#include "updates/UpdateStatus.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cstdio>

namespace {

void Grab(QWidget* widget, const QString& file) {
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    }
}

// A download standing at 3 of its 12 KiB.
class DownloadingStatus : public vidmill::IUpdateStatus {
public:
    int State() const override { return vidmill::kUpdateDownloading; }
    std::pair<qint64, qint64> Progress() const override { return {3072, 12288}; }
    QString Failure() const override { return {}; }
    void StartCheck() override {}
    void AbortDownload() override {}
};

// The update dialog while downloading and the offer of version 5.7.0.0 with its notes.
void GrabUpdateWindows(vidmill::CMainFrame& frame, const vidmill::test::UiProgramFolder& folder,
                       const QString& base) {
    DownloadingStatus status;
    vidmill::UpdateDlg dialog(frame.Languages(), status, &frame);
    dialog.show();
    QTest::qWait(50);
    Grab(&dialog, base + QStringLiteral("-update.png"));
    const std::filesystem::path description = folder.dir() / "update.ini";
    vidmill::test::WriteFileBytes(description, "[Describe]\r\n0x00=Vidmill 5.7 brings:\\n\\t- a faster start\\n"
                                               "\\t- update windows that show the download\r\n");
    vidmill::UpdateOffer offer;
    offer.LatestVersion = "5.7.0.0";
    offer.BuildDate = "2024-06-15";
    offer.Importance = 2;
    vidmill::CUpdateTip tip(frame.Languages(), offer, description, &frame);
    tip.show();
    QTest::qWait(50);
    Grab(&tip, base + QStringLiteral("-update-tip.png"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vidmill-ui-screenshots OUTDIR\n");
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    struct Look {
        const char* name;
        const char* style;
        int color;
        bool menuBar;
    };
    // "simple-green" is the look of a first start, without the menu bar.
    const Look looks[] = {{"normal", "normal", 0, true}, {"aroma", "aroma", 0, true}, {"simple", "simple", 0, true},
                          {"simple-green", "simple", 4, false}, {"aroma-sand", "aroma", 1, true}};
    const char* languages[][2] = {{"en", "English"}, {"zh", "简体中文"}, {"de", "deutsch"}};
    vidmill::test::UiProgramFolder folder;
    for (const Look& look : looks) {
        for (const auto& language : languages) {
            const std::string settings = std::string("<showmenu>") + (look.menuBar ? "true" : "false") +
                                         "</showmenu><skinstyle>" + look.style +
                                         "</skinstyle><skincolor>" + std::to_string(look.color) +
                                         "</skincolor><language>" + language[1] + "</language>";
            vidmill::CMainFrame frame(folder.StartCore(settings));
            frame.resize(900, 580);
            frame.show();
            if (!QTest::qWaitForWindowExposed(&frame)) {
                std::fprintf(stderr, "the window was not shown\n");
            }
            QTest::qWait(50);
            const QString base = out + QStringLiteral("/%1-%2").arg(QLatin1String(look.name), QLatin1String(language[0]));
            Grab(&frame, base + QStringLiteral(".png"));
            // The Tool menu open.
            QMenu* tool = frame.MenuBar()->actions().at(3)->menu();
            tool->popup(frame.mapToGlobal(QPoint(120, 24)));
            QTest::qWait(50);
            Grab(tool, base + QStringLiteral("-menu.png"));
            tool->hide();
            GrabUpdateWindows(frame, folder, base);
        }
    }
    return 0;
}
