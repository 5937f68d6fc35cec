/*
 * Runs the update feature end to end through the user interface: the command line, the due check,
 * the dialog, the offer window and the hand-over to the updater. A test builds its own
 * UpdateProgram, starts work through the hooks or the frame's command, and compares service state,
 * window texts, server requests and files. Results of a check or download arrive through the event
 * loop, so the tests wait for them with QTRY macros. Modal windows block their caller, so a
 * ModalAnswers object has to exist before the step that opens one.
 */
#include "LocalHttpServer.h"
#include "SigningKey.h"
#include "UiTestSupport.h"
#include "UpdateFixtures.h"
#include "app/UpdateHooks.h"
#include "frame/CMainFrame.h"
#include "frame/CommandIds.h"
#include "updates/UpdateDlg.h"
#include "updates/UpdateService.h"
#include "updates/UpdateState.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <deque>
#include <functional>

namespace vidmill {

namespace {

// The window program's update side on a temporary program folder: a core, a main frame
// and the update service wired as the application wires them, a stand-in updater that
// records its arguments, and a local update server with a key of its own.
struct UpdateProgram {
    // The server's address is known only at run time, because the system picks its port, and the
    // service needs the core and the public key. InstallHooks has to come before the frame, which
    // is wired with the downloadFinished and frameCreated hooks it fills.
    explicit UpdateProgram(const QStringList& arguments = {QStringLiteral("vidmill")})
        : core(folder.StartCore("<language>English</language>")) {
        UpdateSettings& update = core.updateSettings();
        update.updateserver = server.BaseUrl();
        test::InstallRecordingUpdater(folder.dir().folder());
        service = std::make_unique<UpdateService>(core, arguments, key.PublicKeyBase64());
        service->InstallHooks(hooks);
        frame = std::make_unique<CMainFrame>(core);
        frame->SetDownloadFinishedHandler(hooks.downloadFinished);
        hooks.frameCreated(*frame);
        frame->show();
    }
    // Shuts down in the application's order: the frame, then the download.
    ~UpdateProgram() {
        frame.reset();
        hooks.releaseDownload();
    }

    // Publishes 5.7.0.0 with a signed package of 12 KiB.
    void PublishUpdate() {
        const std::string bytes(12288, 'p');
        // The entry is made from the same bytes that are served, so description and package agree.
        // The doubled backslash puts a literal \n into the text, which the offer window shows as a
        // line break.
        test::PublishDescription(server, key,
                                 test::DescriptionText("5.7.0.0", "5.0.0.0", test::EntryFor(kPackageUri, bytes)) +
                                     "[Describe]\r\n0x00=Faster.\\nSmaller.\r\n");
        server.Serve(std::string("/") + kPackageUri, bytes);
    }
    std::filesystem::path UpdateFile(const std::string& name) const { return folder.dir() / "update" / name; }

    // Served under a leading slash and kept in the settings with its ending, but stored in the
    // update folder without .zip, as vidmill-5.7.
    static constexpr const char* kPackageUri = "vidmill-5.7.zip";
    // The order matters: core comes from folder, so folder is constructed first, and on
    // destruction frame and service go before the server, key and folder.
    test::UiProgramFolder folder;
    test::LocalHttpServer server;
    test::SigningKey key;
    VidmillCore& core;
    UpdateHooks hooks;
    std::unique_ptr<UpdateService> service;
    std::unique_ptr<CMainFrame> frame;
};

// Answers modal windows as they come up inside the nested event loops that run them:
// each new one gets the next answer in turn.
class ModalAnswers : public QObject {
public:
    using Answer = std::function<void(QWidget* window)>;
    explicit ModalAnswers(std::deque<Answer> answers) : answers_(std::move(answers)) {
        connect(&poll_, &QTimer::timeout, this, &ModalAnswers::Poll);
        poll_.start(20);
    }
    // Turns true just before the last answer runs, not after it. Waiting on it is still enough,
    // since Poll and the waiting test share one thread and the test looks again only when the
    // answer has returned.
    bool AllGiven() const { return answers_.empty(); }

private:
    void Poll() {
        QWidget* window = QApplication::activeModalWidget();
        // The timer keeps ticking while a window is up, so a window already answered is skipped.
        // With no answers left, a further window stays open.
        if (window == nullptr || window == last_ || answers_.empty()) {
            return;
        }
        last_ = window;
        // Taken out of the queue before the call, because an answer may run the event loop itself,
        // as the one that waits for a check does.
        const Answer answer = std::move(answers_.front());
        answers_.pop_front();
        answer(window);
    }

    std::deque<Answer> answers_;
    // Becomes null when the window is destroyed, so that a new window at the same address is not
    // taken for the old one.
    QPointer<QWidget> last_;
    QTimer poll_;
};

// Presses the named button of a window; a window without it (not the one expected) is
// closed instead, and false tells the test.
bool Click(QWidget* window, const char* button) {
    auto* push = window->findChild<QPushButton*>(QLatin1String(button));
    if (push == nullptr) {
        window->close();
        return false;
    }
    push->click();
    return true;
}

QString TipText(const QWidget* tip) {
    const auto* text = tip->findChild<QPlainTextEdit*>(QStringLiteral("TipText"));
    return text != nullptr ? text->toPlainText() : QString();
}

QString StatusText(const QWidget* dialog) {
    return dialog->findChild<QLabel*>(QStringLiteral("StatusText"))->text();
}

}  // namespace

class UpdateWiringTest : public QObject {
    Q_OBJECT
private slots:
    void commandLineReachesTheHandOver();
    void checkRunsWhenDue();
    void updateCommandOpensTheDialog();
    void downloadProgressAndAbortInTheDialog();
    void offerDeclined();
    void offerAcceptedThenInstall_data();
    void offerAcceptedThenInstall();
};

void UpdateWiringTest::commandLineReachesTheHandOver() {
    {
        UpdateProgram program({QStringLiteral("vidmill"), QStringLiteral("-SETVER:5.7.0.0"), QStringLiteral("a.mp4")});
        QVERIFY(program.hooks.handleCommandLine());
        QCOMPARE(program.core.updateSettings().curversion, std::string("5.7.0.0"));
    }
    UpdateProgram program({QStringLiteral("vidmill"), QStringLiteral("a.mp4")});
    QVERIFY(!program.hooks.handleCommandLine());
    QVERIFY(!program.hooks.applyPendingUpdate());
}

void UpdateWiringTest::checkRunsWhenDue() {
    UpdateProgram program;
    test::PublishDescription(program.server, program.key, test::DescriptionText("5.6.0.0", "5.0.0.0", {}));
    UpdateSettings& update = program.core.updateSettings();
    const auto now = std::time(nullptr);
    update.lastupdate = static_cast<int>(now);
    program.hooks.startCheckIfDue();
    QCOMPARE(program.service->State(), int(kUpdateIdle));
    QVERIFY(program.server.Requests().empty());

    update.lastupdate = 0;
    // The call only starts the check. The state is compared before the event loop runs again, so
    // the result cannot have arrived yet.
    program.hooks.startCheckIfDue();
    QCOMPARE(program.service->State(), int(kUpdateChecking));
    // The download's report reaches the manager through the frame's event.
    QTRY_COMPARE(program.service->State(), int(kUpdateNewest));
    QVERIFY(update.lastupdate >= now);
    QCOMPARE(program.server.Requests().size(), size_t{2});  // the description and its signature
}

void UpdateWiringTest::updateCommandOpensTheDialog() {
    UpdateProgram program;
    test::PublishDescription(program.server, program.key, test::DescriptionText("5.6.0.0", "5.0.0.0", {}));
    program.frame->Commands().Update();
    QVERIFY(program.frame->Commands().Action(cmd::kUpdate)->isEnabled());

    QString idle;
    QString checked;
    bool settled = false;
    // Runs inside Execute, which returns only after the dialog has closed. Texts are gathered here
    // and compared later, because a failing QVERIFY in here would only leave the lambda, with the
    // dialog still open.
    ModalAnswers answers({[&](QWidget* dialog) {
        if (qobject_cast<UpdateDlg*>(dialog) == nullptr) {
            dialog->close();
            return;
        }
        idle = StatusText(dialog);
        Click(dialog, "CheckButton");
        const QString checking = StatusText(dialog);
        // Waits for a text other than the one shown right after the click, so the wording of that
        // state is not fixed here. On a timeout the dialog is still closed below and settled
        // reports the failure.
        settled = QTest::qWaitFor([&] { return StatusText(dialog) != checking; });
        checked = StatusText(dialog);
        Click(dialog, "CloseButton");
    }});
    QVERIFY(program.frame->Commands().Execute(cmd::kUpdate));
    QVERIFY(answers.AllGiven());
    QVERIFY(settled);
    QCOMPARE(idle, QStringLiteral("Click “Check Now” to look for a newer version of Vidmill."));
    QCOMPARE(checked, QStringLiteral("You are using the latest version of Vidmill."));
    QCOMPARE(program.service->State(), int(kUpdateNewest));
}

void UpdateWiringTest::downloadProgressAndAbortInTheDialog() {
    UpdateProgram program;
    program.PublishUpdate();
    // The package stops after 3 of its 12 KiB.
    program.server.Stall(std::string("/") + UpdateProgram::kPackageUri, std::string(12288, 'p'), 3072);
    // With method 1 the download starts without asking; with 0, as in the offer tests, a window
    // asks first.
    program.core.updateSettings().updatemethod = 1;
    program.hooks.startCheckIfDue();
    UpdateDlg dialog(program.core.languages(), *program.service, program.frame.get());
    dialog.show();
    QTRY_COMPARE(StatusText(&dialog), QStringLiteral("Downloading the update... (3072/12288)"));
    QCOMPARE(dialog.findChild<QProgressBar*>(QStringLiteral("Progress"))->value(), 25);
    QCOMPARE(program.frame->UpdateProgress(), (std::pair<qintptr, qintptr>{3072, 12288}));

    Click(&dialog, "AbortButton");
    QTRY_COMPARE(StatusText(&dialog), QStringLiteral("The update was canceled."));
    QCOMPARE(program.service->State(), int(kUpdateCancelled));
    QVERIFY(!std::filesystem::exists(program.UpdateFile("vidmill-5.7")));
    QVERIFY(!std::filesystem::exists(program.UpdateFile("vidmill-5.7.part")));
    // The abort is told to the frame by a posted event, as every end of a download.
    QTRY_COMPARE(program.frame->UpdateProgress(), (std::pair<qintptr, qintptr>{0, 0}));
}

void UpdateWiringTest::offerDeclined() {
    UpdateProgram program;
    program.PublishUpdate();
    program.core.updateSettings().updatemethod = 0;
    QString title;
    QString text;
    bool declined = false;
    ModalAnswers answers({[&](QWidget* tip) {
        title = tip->windowTitle();
        text = TipText(tip);
        declined = Click(tip, "LaterButton");
    }});
    program.hooks.startCheckIfDue();
    // The window opens from the event loop after the check, when the hook has already returned, so
    // this wait is what lets it appear.
    QTRY_VERIFY(answers.AllGiven());
    QVERIFY(declined);
    QCOMPARE(program.service->State(), int(kUpdateCancelled));
    QCOMPARE(title, QStringLiteral("Update Available"));
    QCOMPARE(text, QStringLiteral("New version: 5.7.0.0\nRelease date: 2024-05-01\nImportance: Recommended\n\n"
                                  "What's new:\nFaster.\nSmaller."));
    QCOMPARE(program.server.Requests().size(), size_t{2});  // description and signature; no package
}

void UpdateWiringTest::offerAcceptedThenInstall_data() {
    QTest::addColumn<bool>("installNow");
    QTest::newRow("install now") << true;
    QTest::newRow("install at the next start") << false;
}

void UpdateWiringTest::offerAcceptedThenInstall() {
    QFETCH(bool, installNow);
    UpdateProgram program;
    program.PublishUpdate();
    program.core.updateSettings().updatemethod = 0;
    bool accepted = false;
    QString question;
    // The windows come in a fixed order: the offer first, then the question after the download.
    // Anything but a message box is closed, which leaves question empty and fails the comparison
    // below.
    ModalAnswers answers({[&](QWidget* tip) { accepted = Click(tip, "NowButton"); },
                          [&](QWidget* window) {
                              auto* box = qobject_cast<QMessageBox*>(window);
                              if (box == nullptr) {
                                  window->close();
                                  return;
                              }
                              question = box->text();
                              box->button(installNow ? QMessageBox::Ok : QMessageBox::Cancel)->click();
                          }});
    program.hooks.startCheckIfDue();
    QTRY_VERIFY(answers.AllGiven());
    QVERIFY(accepted);
    QCOMPARE(program.service->State(), int(kUpdateVerified));
    QCOMPARE(question, QString::fromStdString(program.core.languages().GetText("update_ok")));
    const UpdateSettings& update = program.core.updateSettings();
    if (installNow) {
        // The updater is a separate process, so its argument file has to be waited for. Only the
        // last two arguments are compared, and the size check keeps size() - 2 from wrapping
        // around.
        const std::vector<std::string> args = test::WaitForLines(program.folder.dir() / "updater.exe.args");
        QVERIFY(args.size() >= 2);
        QCOMPARE(args[args.size() - 2], std::string("-deleteupdate"));
        QCOMPARE(args.back(), std::string("-setver=5.7.0.0"));
        QVERIFY(std::filesystem::exists(program.UpdateFile("update.mar")));
        // The updater waits for this process: the main window closes.
        QTRY_VERIFY(!program.frame->isVisible());
    } else {
        // Both settings must survive for the next start. The package keeps its full name here,
        // though the file on disk lacks .zip.
        QCOMPARE(update.updatefile, std::string(UpdateProgram::kPackageUri));
        QCOMPARE(update.updatever, std::string("5.7.0.0"));
        QVERIFY(std::filesystem::exists(program.UpdateFile("vidmill-5.7")));
        // Gives the event loop time to deliver a close that should not come.
        QTest::qWait(100);
        QVERIFY(program.frame->isVisible());
    }
}

}  // namespace vidmill

QTEST_MAIN(vidmill::UpdateWiringTest)
#include "UpdateWiringTest.moc"
