#include "GenerateClip.h"
#include "UiTestSupport.h"
#include "app/CVidmillApp.h"
#include "app/SingleInstance.h"
#include "frame/CMainFrame.h"
#include "panels/CItemList.h"
#include "panels/CListWnd.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <future>

namespace vidmill {

namespace {

QString UniqueName() { return QStringLiteral("vidmill-test-") + QUuid::createUuid().toString(QUuid::Id128); }

// The built program copied into a program folder of its own.
std::filesystem::path CopyProgramInto(const test::UiProgramFolder& folder) {
    const std::filesystem::path program = folder.dir() / "vidmill";
    std::filesystem::copy_file(test::BuiltProgramFolder() + "vidmill", program);
    return program;
}

// Runs the program off screen with its lock and socket in the test's folder.
QProcessEnvironment ProgramEnvironment(const test::UiProgramFolder& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(folder.dir().path().string()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(folder.dir().path().string()));
    return env;
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondCopyHandsOverItsFiles();
    void handedOverFilesJoinTheTaskList();
    void nameIsFreeAgainAfterRelease();
    void commandLineFiles();
    void secondProgramStartEndsWithoutALogLine();
    void terminatedProgramShutsDownInOrder();
};

void SingleInstanceTest::secondCopyHandsOverItsFiles() {
    const QString name = UniqueName();
    SingleInstance first(name);
    QVERIFY(first.Claim());
    QSignalSpy spy(&first, &SingleInstance::comeForward);

    SingleInstance second(name);
    QVERIFY(!second.Claim());
    const QStringList files{QStringLiteral("/videos/a b.mp4"), QStringLiteral("/videos/中文\nline.avi")};
    // The second copy waits for the answer; this thread's event loop answers it.
    auto handOver = std::async(std::launch::async, [&] {
        SingleInstance later(name);
        return later.HandOver(files);
    });
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toStringList(), files);
    QTRY_VERIFY(handOver.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    QVERIFY(handOver.get());
}

// The running program (this test's application object) lists the files a later start
// hands over.
void SingleInstanceTest::handedOverFilesJoinTheTaskList() {
    auto* app = qobject_cast<CVidmillApp*>(QCoreApplication::instance());
    QVERIFY(app != nullptr);
    test::UiProgramFolder folder;
    const std::filesystem::path clip = folder.dir() / "handed over.mp4";
    test::ClipSpec spec;
    spec.seconds = 0.5;
    QVERIFY(test::GenerateClip(clip, spec));
    const QString name = UniqueName();
    app->SetInstanceName(name);
    QVERIFY(app->InitInstance());
    CListWnd& list = *app->MainFrame()->ListWnd();
    QCOMPARE(list.List()->RowCount(), 0);

    auto handOver = std::async(std::launch::async, [&] {
        SingleInstance later(name);
        return later.HandOver({QString::fromStdString(clip.string())});
    });
    QTRY_VERIFY_WITH_TIMEOUT(handOver.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 10000);
    QVERIFY(handOver.get());
    QTRY_COMPARE_WITH_TIMEOUT(list.List()->RowCount(), 1, 10000);
    QCOMPARE(list.List()->Row(0)->text(CItemList::kName), QStringLiteral("handed over.mp4"));
    QCOMPARE(app->ExitInstance(0), 0);
}

void SingleInstanceTest::nameIsFreeAgainAfterRelease() {
    const QString name = UniqueName();
    {
        SingleInstance first(name);
        QVERIFY(first.Claim());
        first.Release();
        SingleInstance next(name);
        QVERIFY(next.Claim());
    }
    // No copy runs: a hand-over finds nobody and gives up.
    SingleInstance alone(name);
    QVERIFY(!alone.HandOver({}, 200));
}

void SingleInstanceTest::commandLineFiles() {
    const QStringList files = CVidmillApp::FilesFromArguments(
        {QStringLiteral("vidmill"), QStringLiteral("/abs/movie.mkv"), QStringLiteral("-deleteupdate"),
         QStringLiteral("-setver=5.7.0.0"), QStringLiteral("file:///abs/with%20space.mp4"), QStringLiteral("rel.avi")});
    QCOMPARE(files, (QStringList{QStringLiteral("/abs/movie.mkv"), QStringLiteral("/abs/with space.mp4"),
                                 QDir::current().absoluteFilePath(QStringLiteral("rel.avi"))}));
}

void SingleInstanceTest::secondProgramStartEndsWithoutALogLine() {
    // A program folder of its own, with the lock and socket in the test's folder.
    test::UiProgramFolder folder;
    const std::filesystem::path program = CopyProgramInto(folder);
    const QProcessEnvironment env = ProgramEnvironment(folder);

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QString::fromStdString(program.string()), {});
    QVERIFY(first.waitForStarted());
    const std::filesystem::path log = folder.dir() / "log.txt";
    // Started once the frame posts nothing more: the settings file of the first start exists.
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(folder.dir() / "Vidmill.xml"), 10000);
    QTest::qWait(500);
    const std::string logBefore = test::ReadFileBytes(log);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QString::fromStdString(program.string()), {QStringLiteral("/videos/clip.mp4")});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(test::ReadFileBytes(log), logBefore);
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

void SingleInstanceTest::terminatedProgramShutsDownInOrder() {
    test::UiProgramFolder folder;
    const std::filesystem::path program = CopyProgramInto(folder);
    const QProcessEnvironment env = ProgramEnvironment(folder);

    QProcess running;
    running.setProcessEnvironment(env);
    running.start(QString::fromStdString(program.string()), {});
    QVERIFY(running.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(folder.dir() / "Vidmill.xml"), 10000);
    QTest::qWait(500);
    std::filesystem::remove(folder.dir() / "Vidmill.xml");

    // A session ending sends SIGTERM: the program saves its settings and ends as through Exit.
    running.terminate();
    QVERIFY(running.waitForFinished(10000));
    QCOMPARE(running.exitStatus(), QProcess::NormalExit);
    QCOMPARE(running.exitCode(), 0);
    QVERIFY(std::filesystem::exists(folder.dir() / "Vidmill.xml"));
    const std::string log = test::ReadLogText(folder.dir() / "log.txt");
    QVERIFY2(log.find("save_config!") != std::string::npos, log.c_str());
}

}  // namespace vidmill

// The application object is the program's own, so that a test can bring the program up
// in this process; it starts with no file named.
int main(int argc, char** argv) {
    static char programName[] = "vidmill";
    static char* appArguments[] = {programName, nullptr};
    int appArgumentCount = 1;
    vidmill::CVidmillApp app(appArgumentCount, appArguments);
    vidmill::SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "SingleInstanceTest.moc"
