/*
 * Drives one complete conversion through a real main window and photographs the screen after each
 * step. The steps build on each other: the clips are written before their folder is added, the
 * profile is chosen before the size and quality lists are used, and everything is set before the
 * start button is clicked. Waits that run out and missing list entries are reported on stderr and
 * the run goes on, so the return value comes from the task states alone.
 */
#include "TryoutConversion.h"

#include "GenerateClip.h"
#include "UiTestSupport.h"
#include "app/FramePoster.h"
#include "core/TaskTextHook.h"
#include "catalogue/Catalogue.h"
#include "frame/CButtonBarWnd.h"
#include "frame/CMainFrame.h"
#include "frame/CommandIds.h"
#include "jobs/VideoManager.h"
#include "panels/CItemList.h"
#include "panels/CListWnd.h"
#include "panels/CMainWnd.h"
#include "panels/CParamWnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <cstdio>

namespace vidmill {

namespace {

void Shot(const QString& out, const char* name, QWidget* window) {
    // The wait runs the event loop, so pending painting reaches the screen before it is grabbed.
    QTest::qWait(120);
    const QRect area = window->frameGeometry().adjusted(-4, -4, 4, 4);
    const QPixmap pixmap =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    pixmap.save(QStringLiteral("%1/convert-%2.png").arg(out, QLatin1String(name)));
}

// Picks the entry of a parameter list as a click on it would.
void Choose(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    if (index < 0) {
        std::fprintf(stderr, "no entry \"%s\"\n", qPrintable(text));
        return;
    }
    list->setCurrentIndex(index);
    // Qt emits activated only for a user's own choice, not for setCurrentIndex, so handlers of
    // that signal need it sent by hand.
    emit list->activated(index);
}

}  // namespace

int TryConversion(const QString& out) {
    test::UiProgramFolder folder;
    CMainFrame frame(folder.StartCore("<showmenu>true</showmenu>"));
    frame.setGeometry(40, 40, 1000, 640);
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame)) {
        std::fprintf(stderr, "the window was not shown\n");
    }
    const std::filesystem::path clips = folder.dir() / "Holiday clips";
    std::filesystem::create_directories(clips / "day two");
    test::ClipSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.seconds = 3.0;
    for (const char* name : {"beach.mp4", "day two/boat trip.mp4", "harbour.mp4", "sunset.mp4"}) {
        test::GenerateClip(clips / name, spec);
    }
    // The window program's hook: conversion text reaches the task's log.
    SetTaskTextHook(PostTaskText);
    Shot(out, "1-empty", &frame);

    CListWnd& list = *frame.ListWnd();
    list.AddPaths({QString::fromStdString(clips.string())});
    QTest::qWait(400);
    Shot(out, "2-added", &frame);

    int group = 0;
    int profile = 0;
    FindProfileIndex(folder.core().catalogue(), "prof_mp4_h264", group, profile);
    frame.MainWnd()->ChooseProfile(group, profile);
    QTest::qWait(400);
    Shot(out, "3-profile", &frame);

    CParamWnd& params = *frame.ParamWnd();
    Choose(params.FrameSizeList(), QStringLiteral("640x360"));
    Choose(params.VideoQualityList(), QStringLiteral("High"));
    QTest::qWait(200);
    Shot(out, "4-size-quality", &frame);

    frame.MainWnd()->FolderBox()->setEditText(QString::fromStdString((folder.dir() / "Converted").string()));
    // The button's object name is its command number in decimal, which is how it is found here.
    QTest::mouseClick(frame.ButtonBar()->findChild<QAbstractButton*>(QString::number(cmd::kStart)), Qt::LeftButton);
    QTest::qWait(1500);
    Shot(out, "5-running", &frame);
    // Clearing first leaves row 0 as the only selected row when the next button is clicked.
    list.List()->clearSelection();
    list.List()->SetRowSelected(0, true);
    QTest::mouseClick(frame.MainWnd()->findChild<QAbstractButton*>(QStringLiteral("1236")), Qt::LeftButton);
    QTest::qWait(1200);
    if (QWidget* log = frame.LogWindow()) {
        Shot(out, "6-log", log);
        log->close();
    }
    Shot(out, "7-progress", &frame);
    // The list's progress timer serves as the sign that work goes on; waiting for it this way
    // keeps the event loop running.
    if (!QTest::qWaitFor([&list] { return !list.ProgressTimerActive(); }, 120000)) {
        std::fprintf(stderr, "the conversion did not end in two minutes\n");
    }
    Shot(out, "8-done", &frame);
    SetTaskTextHook(nullptr);
    int completed = 0;
    for (const auto& task : frame.Tasks().tasks()) {
        completed += task->state == kTaskCompleted ? 1 : 0;
        std::printf("%s: state %d, output %s\n", task->name.c_str(), task->state, task->job.outputPath.c_str());
    }
    // With four tasks, four completed give 0 and three give 1. The second condition makes an empty
    // task list a failure too, where 0 == 0 would otherwise pass.
    return completed == static_cast<int>(frame.Tasks().tasks().size()) && completed > 0 ? 0 : 1;
}

}  // namespace vidmill
