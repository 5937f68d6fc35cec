/*
 * Switches the interface language of a running CMainFrame and checks that the visible texts, the
 * stored setting and the language menu follow. A switch goes in as a command whose id is
 * kLanguageFirst plus the index in LangMgr's list, or straight through SwitchLanguage. Expected
 * texts are read back from LangMgr by key. The other cases make sure that choosing the current
 * language, an index outside the list or a language without strings leaves everything as it was.
 */
#include "UiTestSupport.h"
#include "controls/CButtonST.h"
#include "frame/CButtonBarWnd.h"
#include "frame/CMainFrame.h"
#include "frame/CommandIds.h"
#include "i18n/LangMgr.h"
#include "panels/CItemList.h"
#include "panels/CListWnd.h"
#include "panels/CMainWnd.h"
#include "panels/CParamWnd.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidgetItem>
#include <vector>

namespace vidmill {

namespace {

// Compares names exactly, including case, and returns the first match or -1. Callers add the
// result to kLanguageFirst, where -1 would give the id just before the language commands.
int LanguageIndex(const LangMgr& languages, const std::string& name) {
    for (int i = 0; i < languages.GetLanguageCount(); ++i) {
        if (languages.GetLanguageName(i) == name) {
            return i;
        }
    }
    return -1;
}

// Goes through the menu bar on every call instead of keeping an action, so it also holds after the
// menus are rebuilt. The menu bar must have at least one entry.
QString FirstMenuText(const CMainFrame& frame) { return frame.MenuBar()->actions().at(0)->text(); }

// Check boxes and push buttons both come in through QAbstractButton. Other widgets, and a null
// pointer, give an empty string.
QString WidgetText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    return {};
}

// The label or button of a panel that shows the text.
QWidget* FindByText(const QWidget* panel, const QString& text) {
    // The search covers all levels below the panel and needs the whole text to match, so it has to
    // run while the panel still shows the language of the given text.
    for (QWidget* child : panel->findChildren<QWidget*>()) {
        if (WidgetText(child) == text) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace

class LanguageSwitchTest : public QObject {
    Q_OBJECT
private slots:
    void switchRelabelsEverything();
    void switchToTheCurrentLanguageDoesNothing();
    void failedSwitchChangesNothing();
};

void LanguageSwitchTest::switchRelabelsEverything() {
    test::UiProgramFolder folder;
    VidmillCore& core = folder.StartCore("<language>English</language>");
    CMainFrame frame(core);
    QCOMPARE(frame.windowTitle(), QStringLiteral("Vidmill"));
    QCOMPARE(frame.ButtonBar()->Button(cmd::kStart)->toolTip(), QStringLiteral("Start converting"));

    // A label or button of each panel, found by its English text.
    struct PanelText {
        QWidget* widget;
        const char* key;
    };
    // The widgets are looked up once, before the switch, and read again through the same pointers
    // afterwards. Relabelling must therefore change the texts in place; a panel that rebuilt its
    // children would leave these pointers dangling.
    const std::vector<PanelText> panelTexts{
        {FindByText(frame.MainWnd(), QStringLiteral("Output format:")), "targettype"},
        {FindByText(frame.MainWnd(), QStringLiteral("Browse...")), "btn_outputdir_browse"},
        {FindByText(frame.ParamWnd(), QStringLiteral("Frame size:")), "param_video_resolution"},
        {FindByText(frame.ParamWnd(), QStringLiteral("Keep aspect ratio")), "param_video_ratio"},
    };
    for (const PanelText& text : panelTexts) {
        QVERIFY2(text.widget != nullptr, text.key);
    }
    // Kept across the switch like the panel widgets, so the header item must survive it too.
    const QTreeWidgetItem* listTitles = frame.ListWnd()->List()->headerItem();
    QCOMPARE(listTitles->text(CItemList::kName), QStringLiteral("File Name"));

    const int chinese = LanguageIndex(core.languages(), "简体中文");
    // Checked before use, as the index becomes part of a command id.
    QVERIFY(chinese >= 0);
    QVERIFY(frame.Commands().Execute(cmd::kLanguageFirst + chinese));
    for (const PanelText& text : panelTexts) {
        QCOMPARE(WidgetText(text.widget), QString::fromStdString(core.languages().GetText(text.key)));
    }
    QCOMPARE(listTitles->text(CItemList::kName), QString::fromStdString(core.languages().GetText("filename")));
    QCOMPARE(core.settings().language, std::string("简体中文"));
    const LangMgr& languages = core.languages();
    QCOMPARE(FirstMenuText(frame), QString::fromStdString(languages.GetText("menu_main_file")));
    // The comparison above would also hold if both sides had stayed English; this rules that out.
    QVERIFY(FirstMenuText(frame) != QStringLiteral("&File"));
    QCOMPARE(frame.Commands().Action(cmd::kAddFile)->text(),
             QString::fromStdString(languages.GetText("menu_file_addfile")));
    QCOMPARE(frame.ButtonBar()->Button(cmd::kStart)->toolTip(), QString::fromStdString(languages.GetText("tip_start")));
    QCOMPARE(frame.windowTitle(), QString::fromStdString(languages.GetText("product_name")));
    // Section 1 is the second line of the tooltip: the label for the total followed by the count,
    // which is 0 because no task was added.
    QCOMPARE(frame.TrayTooltipText().section(QLatin1Char('\n'), 1, 1),
             QString::fromStdString(languages.GetText("menu_tip_total")) + QLatin1Char('0'));
    // The new language is the one checked in the rebuilt language submenu.
    QVERIFY(frame.Commands().Action(cmd::kLanguageFirst + chinese)->isChecked());
    QVERIFY(!frame.Commands().Action(cmd::kLanguageFirst + LanguageIndex(languages, "English"))->isChecked());
}

void LanguageSwitchTest::switchToTheCurrentLanguageDoesNothing() {
    test::UiProgramFolder folder;
    VidmillCore& core = folder.StartCore("<language>ENGLISH</language>");
    CMainFrame frame(core);
    // A real switch sets the title from the language's product_name, so a title that survives
    // shows that nothing was applied.
    frame.setWindowTitle(QStringLiteral("marker"));
    frame.SwitchLanguage(LanguageIndex(core.languages(), "English"));
    QCOMPARE(frame.windowTitle(), QStringLiteral("marker"));
    // The name from the settings matches "English" regardless of case, and its spelling is not
    // rewritten.
    QCOMPARE(core.settings().language, std::string("ENGLISH"));
    // Indices outside the list do nothing either.
    frame.SwitchLanguage(core.languages().GetLanguageCount());
    frame.SwitchLanguage(-1);
    QCOMPARE(frame.windowTitle(), QStringLiteral("marker"));
}

void LanguageSwitchTest::failedSwitchChangesNothing() {
    test::UiProgramFolder folder;
    // A language folder of its own: English and a file whose string table is empty.
    std::filesystem::remove(folder.dir() / "lang");
    std::filesystem::create_directory(folder.dir() / "lang");
    // The name is appended without a separator, so BuiltProgramFolder has to end in one.
    std::filesystem::copy_file(test::BuiltProgramFolder() + "lang/english.xml", folder.dir() / "lang" / "english.xml");
    test::WriteFileBytes(folder.dir() / "lang" / "zz.xml",
                         "<langfile><langinfo><name>Broken</name></langinfo><language/></langfile>");
    VidmillCore& core = folder.StartCore("<language>English</language>");
    CMainFrame frame(core);
    const int broken = LanguageIndex(core.languages(), "Broken");
    QVERIFY(broken >= 0);
    // Execute tells that the command was handled, not that the language changed: it returns true
    // although the switch fails.
    QVERIFY(frame.Commands().Execute(cmd::kLanguageFirst + broken));
    QCOMPARE(core.settings().language, std::string("English"));
    QCOMPARE(FirstMenuText(frame), QStringLiteral("&File"));
    QCOMPARE(frame.windowTitle(), QStringLiteral("Vidmill"));
    // The texts of the current language are still there for everything shown later.
    QCOMPARE(core.languages().GetText("tip_start"), std::string("Start converting"));
    QCOMPARE(frame.TrayTooltipText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Vidmill"));
}

}  // namespace vidmill

QTEST_MAIN(vidmill::LanguageSwitchTest)
#include "LanguageSwitchTest.moc"
