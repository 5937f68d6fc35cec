/*
 * Checks the window that offers an update: its text block, the release notes it picks for the
 * user's language and the answers of its two buttons. The text layout is tested first against
 * literal strings. The later tests then build their expected text with the same UpdateTipText
 * function and so look only at which notes were chosen. Notes come from a small ini file written
 * for each row, and the language from Qt's default locale.
 */
#include "TempDir.h"
#include "UiTestSupport.h"
#include "i18n/LangMgr.h"
#include "updates/CUpdateTip.h"
#include "updates/UpdateOffer.h"

#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace vidmill {

namespace {

// Version and date are fixed because the expected text block spells them out; only the importance
// varies.
UpdateOffer Offer(int importance) {
    UpdateOffer offer;
    offer.LatestVersion = "5.7.0.0";
    offer.BuildDate = "2024-05-01";
    offer.Importance = importance;
    return offer;
}

QString ShownText(const CUpdateTip& tip) {
    return tip.findChild<QPlainTextEdit*>(QStringLiteral("TipText"))->toPlainText();
}

}  // namespace

class UpdateTipTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void textBlock_data();
    void textBlock();
    void releaseNotesInTheUserLanguage_data();
    void releaseNotesInTheUserLanguage();
    void windowAndAnswers();

private:
    LangMgr languages_;
    test::TempDir dir_;
};

void UpdateTipTest::initTestCase() {
    QVERIFY(languages_.ScanLanguages(test::BuiltProgramFolder() + "lang"));
    QVERIFY(languages_.SelectLanguage("English"));
}

// Runs after every test row, even a failed one. The default locale is shared by the whole process,
// so a row's setting must not reach the next.
void UpdateTipTest::cleanup() { QLocale::setDefault(QLocale::system()); }

void UpdateTipTest::textBlock_data() {
    QTest::addColumn<int>("importance");
    QTest::addColumn<QString>("level");
    QTest::newRow("0 optional") << 0 << "Optional";
    QTest::newRow("1 recommended") << 1 << "Recommended";
    QTest::newRow("2 important") << 2 << "Important";
    // Values outside 0 to 2 fall back to the lowest level, tried on both sides of the range.
    QTest::newRow("3 unknown is optional") << 3 << "Optional";
    QTest::newRow("-1 unknown is optional") << -1 << "Optional";
}

void UpdateTipTest::textBlock() {
    QFETCH(int, importance);
    QFETCH(QString, level);
    QCOMPARE(UpdateTipText(languages_, Offer(importance), "Faster.\nSmaller."),
             QStringLiteral("New version: 5.7.0.0\nRelease date: 2024-05-01\nImportance: ") + level +
                 QStringLiteral("\n\nWhat's new:\nFaster.\nSmaller."));
}

void UpdateTipTest::releaseNotesInTheUserLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("describe");
    QTest::addColumn<QString>("shown");
    // The doubled backslashes put the two characters \n and \t into the file. The window has to
    // turn them into a line break and four spaces, as the expected texts show.
    const QString both = QStringLiteral("0x07=Schneller.\\nKleiner:\\tja\r\n0x00=Faster.\\nSmaller.\r\n");
    QTest::newRow("German entry for de_DE") << "de_DE" << both << QStringLiteral("Schneller.\nKleiner:    ja");
    // Austria gets the same entry as Germany, so the language decides and not the country.
    QTest::newRow("German entry for de_AT") << "de_AT" << both << QStringLiteral("Schneller.\nKleiner:    ja");
    QTest::newRow("no French entry: 0x00") << "fr_FR" << both << QStringLiteral("Faster.\nSmaller.");
    QTest::newRow("empty German entry: 0x00")
        << "de_DE" << QStringLiteral("0x07=\r\n0x00=Faster.\r\n") << QStringLiteral("Faster.");
    QTest::newRow("no entries") << "de_DE" << QString() << QString();
    // The character takes three bytes in UTF-8, so a limit counted in bytes would keep far fewer
    // than the 4096 expected here.
    QTest::newRow("at most 4096 characters")
        << "ja_JP" << QStringLiteral("0x11=") + QString(5000, QChar(0x65B0)) << QString(4096, QChar(0x65B0));
}

void UpdateTipTest::releaseNotesInTheUserLanguage() {
    QFETCH(QString, locale);
    QFETCH(QString, describe);
    QFETCH(QString, shown);
    const std::filesystem::path file = dir_ / "update.ini";
    test::WriteFileBytes(file, "[UpdateInfo]\r\nLatestVersion=5.7.0.0\r\n[Describe]\r\n" + describe.toStdString());
    // The locale is set before the window is built, since the notes are checked right after
    // construction.
    QLocale::setDefault(QLocale(locale));
    const CUpdateTip tip(languages_, Offer(1), file);
    QCOMPARE(ShownText(tip), UpdateTipText(languages_, Offer(1), shown.toStdString()));
}

void UpdateTipTest::windowAndAnswers() {
    // A file that does not exist leaves the notes empty, and the rest of the text is still shown.
    const CUpdateTip shown(languages_, Offer(0), dir_ / "missing.ini");
    QCOMPARE(shown.windowTitle(), QStringLiteral("Update Available"));
    QCOMPARE(shown.findChild<QLabel*>(QStringLiteral("Headline"))->text(),
             QStringLiteral("A new version of Vidmill is available. Download it now?"));
    QVERIFY(shown.findChild<QPlainTextEdit*>(QStringLiteral("TipText"))->isReadOnly());
    QCOMPARE(ShownText(shown), UpdateTipText(languages_, Offer(0), ""));
    for (const auto& [button, text, answer] :
         {std::tuple{"NowButton", "Download Now", QDialog::Accepted}, std::tuple{"LaterButton", "Not Now", QDialog::Rejected}}) {
        // Each button gets a new window, because a click ends the dialog and sets its result.
        CUpdateTip tip(languages_, Offer(0), dir_ / "missing.ini");
        auto* push = tip.findChild<QPushButton*>(QLatin1String(button));
        QCOMPARE(push->text(), QLatin1String(text));
        tip.open();
        QTest::mouseClick(push, Qt::LeftButton);
        QCOMPARE(tip.result(), answer);
    }
}

}  // namespace vidmill

QTEST_MAIN(vidmill::UpdateTipTest)
#include "UpdateTipTest.moc"
