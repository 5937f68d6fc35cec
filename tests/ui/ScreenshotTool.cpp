// vidmill-ui-screenshots OUTDIR: draws the main frame in every look and in English and
// Simplified Chinese, with its Tool menu open, into PNG files for people to look at
// (scripts/screenshots.sh runs it under Xvfb, also at a scale factor of 2).
#include "UiTestSupport.h"
#include "frame/CMainFrame.h"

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
    };
    const Look looks[] = {{"normal", "normal", 0}, {"aroma", "aroma", 0}, {"simple", "simple", 0},
                          {"simple-green", "simple", 4}, {"aroma-sand", "aroma", 1}};
    const char* languages[][2] = {{"en", "English"}, {"zh", "简体中文"}};
    vidmill::test::UiProgramFolder folder;
    for (const Look& look : looks) {
        for (const auto& language : languages) {
            const std::string settings = std::string("<showmenu>true</showmenu><skinstyle>") + look.style +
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
            // The Tool menu with its Theme submenu open.
            QMenu* tool = frame.MenuBar()->actions().at(3)->menu();
            tool->popup(frame.mapToGlobal(QPoint(120, 24)));
            QTest::qWait(50);
            Grab(tool, base + QStringLiteral("-menu.png"));
            tool->hide();
        }
    }
    return 0;
}
