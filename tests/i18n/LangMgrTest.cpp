/*
 * Checks how LangMgr lists, selects and reads language files, how POSIX locale names map to
 * language names, and how TranslateMenu relabels a menu from a manager. Most tests write small
 * files to a temporary folder, scan it, select a language by name and look up texts by key. The
 * scan must come first because SelectLanguage() picks from its list, while LoadStrings() reads a
 * given file directly. There is one string table, so lookups follow the latest selection.
 */
#include "i18n/LangMgr.h"
#include "i18n/MenuModel.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace vidmill {
namespace {

using test::TempDir;
using test::WriteFileBytes;

// Both arguments go into the XML unescaped, so strings must be ready-made elements. An empty name
// or empty strings gives the defective files some tests need.
std::string LangFile(const std::string& name, const std::string& strings) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><langfile><langinfo><name>" + name +
           "</name><creator>c</creator><localid>0x0409</localid></langinfo><language>" + strings +
           "</language></langfile>";
}

class LangMgrTest : public ::testing::Test {
protected:
    TempDir dir;
    LangMgr mgr;
};

TEST_F(LangMgrTest, ScanListsOnlyNamedReadableFilesInFileNameOrder) {
    // Written before a.XML but expected after it, so the list is sorted by file name and not by
    // creation. The capital extension of a.XML counts as well.
    WriteFileBytes(dir / "b.xml", LangFile("deutsch", "<a>A</a>"));
    WriteFileBytes(dir / "a.XML", LangFile("ENGLISH", "<a>B</a>"));
    WriteFileBytes(dir / "c.xml", LangFile("English", "<a>C</a>"));  // same name, listed later
    // This file and the next three must be left out: broken XML, no langinfo, an empty name and a
    // wrong extension. That leaves three of the seven.
    WriteFileBytes(dir / "broken.xml", "<langfile><langinfo>");
    WriteFileBytes(dir / "noinfo.xml", "<langfile><language><a>x</a></language></langfile>");
    WriteFileBytes(dir / "noname.xml", LangFile("", "<a>x</a>"));
    WriteFileBytes(dir / "other.txt", LangFile("Text", "<a>x</a>"));

    ASSERT_TRUE(mgr.ScanLanguages(dir.path()));
    ASSERT_EQ(mgr.GetLanguageCount(), 3);
    EXPECT_EQ(mgr.GetLanguageName(0), "ENGLISH");
    EXPECT_EQ(mgr.GetLanguageName(1), "deutsch");
    EXPECT_EQ(mgr.GetLanguageName(2), "English");
    // An index outside 0 to 2, on either side, gives an empty name.
    EXPECT_EQ(mgr.GetLanguageName(3), "");
    EXPECT_EQ(mgr.GetLanguageName(-1), "");
    EXPECT_EQ(mgr.languages()[1].creator, "c");

    // Names match without regard to case; the first listed file wins.
    ASSERT_TRUE(mgr.SelectLanguage("english"));
    EXPECT_EQ(mgr.GetText("a"), "B");
    ASSERT_TRUE(mgr.SelectLanguage("DEUTSCH"));
    EXPECT_EQ(mgr.GetText("a"), "A");
    // An unknown language falls back to English.
    ASSERT_TRUE(mgr.SelectLanguage("italiano"));
    EXPECT_EQ(mgr.GetText("a"), "B");
    EXPECT_EQ(mgr.GetText("A"), "");  // keys match exactly
}

TEST_F(LangMgrTest, EmptyFolderSelectsNothing) {
    EXPECT_FALSE(mgr.ScanLanguages(dir.path()));
    EXPECT_FALSE(mgr.ScanLanguages("ab"));
    // With nothing listed, the fallback to English finds nothing either.
    EXPECT_FALSE(mgr.SelectLanguage("deutsch"));
    EXPECT_EQ(mgr.GetText("menu_file_exit"), "");
}

TEST_F(LangMgrTest, StringsAreUnescapedAndLaterDuplicatesWin) {
    // The doubled backslashes are C++ escapes: the file itself holds a backslash followed by n,
    // not a line feed.
    WriteFileBytes(dir / "en.xml",
                   LangFile("English", "<!-- menus --><one>first\\nsecond</one><two>a\\\\nb\\tc\\x</two>"
                                       "<x:three xmlns:x='urn:x'>local</x:three><dup>old</dup><dup>new</dup>"
                                       "<nested>a<b>b</b>c</nested>"));
    ASSERT_TRUE(mgr.LoadStrings(dir / "en.xml"));
    EXPECT_EQ(mgr.GetText("one"), "first\nsecond");
    // The file holds a\\nb\tc\x. The first backslash stays and the second joins the n to form a
    // line feed, so a doubled backslash is no escape of its own. The unknown \x is kept whole.
    EXPECT_EQ(mgr.GetText("two"), "a\\\nb\tc\\x");
    // The key is the element name without its namespace prefix.
    EXPECT_EQ(mgr.GetText("three"), "local");
    EXPECT_EQ(mgr.GetText("dup"), "new");
    EXPECT_EQ(mgr.GetText("nested"), "abc");
}

TEST_F(LangMgrTest, LanguageWithoutStringsFailsAndEmptiesTheTable) {
    WriteFileBytes(dir / "en.xml", LangFile("English", "<a>A</a>"));
    WriteFileBytes(dir / "fr.xml", LangFile("Français", ""));
    ASSERT_TRUE(mgr.ScanLanguages(dir.path()));
    ASSERT_TRUE(mgr.SelectLanguage("English"));
    // The language is listed, so there is no fallback to English. Its empty table replaces the
    // English one, yet currentFile() still names the last file that was loaded with success.
    EXPECT_FALSE(mgr.SelectLanguage("français"));
    EXPECT_EQ(mgr.GetText("a"), "");
    EXPECT_EQ(mgr.currentFile(), (dir / "en.xml").string());
}

TEST(LocaleNamesTest, PosixLocalesMapToLanguageNames) {
    struct Case { const char* locale; const char* name; };
    // The territory can decide: zh_CN and zh_TW give different names, and zh_MO gives English. A
    // character set after the dot or a modifier after the @ makes no difference.
    const Case cases[] = {
        {"zh_CN.UTF-8", "简体中文"}, {"zh_SG", "简体中文"}, {"zh_TW.Big5", "繁體中文"}, {"zh_HK", "繁體中文"},
        {"zh_MO", "English"}, {"fr_CA.UTF-8", "Français"}, {"fr_MC", "English"}, {"de_AT@euro", "deutsch"},
        {"de", "deutsch"}, {"ja_JP.eucJP", "日本語"}, {"it_CH", "italiano"}, {"es_ES.UTF-8", "español"},
        {"es_AR", "español"}, {"es_US", "English"}, {"ar_EG", "العربية"}, {"pt_BR", "português"},
        {"ko_KR.UTF-8", "한국의"}, {"en_US.UTF-8", "English"}, {"C", "English"}, {"POSIX", "English"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageNameForLocaleId(LocaleIdFromPosix(c.locale)), c.name) << c.locale;
    }
    // This id and the next both end in 0x0A but give different names, so the last byte alone does
    // not decide.
    EXPECT_EQ(LanguageNameForLocaleId(0x0C0A), "English");
    EXPECT_EQ(LanguageNameForLocaleId(0x500A), "español");
    EXPECT_EQ(LanguageNameForLocaleId(0x4001), "العربية");
    EXPECT_EQ(LanguageNameForLocaleId(0x0810), "italiano");
}

TEST_F(LangMgrTest, TranslateMenuRelabelsAndFillsTheLanguageMenu) {
    WriteFileBytes(dir / "a.xml", LangFile("English", "<menu_main_file>File</menu_main_file>"
                                                      "<menu_file_exit>Exit</menu_file_exit>"
                                                      "<menu_tool_language>Language</menu_tool_language>"));
    WriteFileBytes(dir / "b.xml", LangFile("deutsch", "<x>y</x>"));
    ASSERT_TRUE(mgr.ScanLanguages(dir.path()));
    ASSERT_TRUE(mgr.SelectLanguage("English"));

    // Holds the place of the language list. It must vanish once languages are listed and stay when
    // there are none.
    const MenuItem placeholder{100, "placeholder", true, false, {}};
    // Before translation each text is the key to look up.
    Menu menu{
        {MenuItem::kPopup, "menu_main_file", true, false,
         {{200, "menu_file_exit", false, true, {}}, {MenuItem::kSeparator, "", true, false, {}},
          {201, "menu_file_unknown", true, false, {}}}},
        {MenuItem::kPopup, "MENU_TOOL_LANGUAGE", true, false, {placeholder}},
    };
    // The third argument only decides which language is ticked. The texts come from the language
    // selected in the manager, here English.
    ASSERT_TRUE(TranslateMenu(menu, mgr, "DEUTSCH"));
    EXPECT_EQ(menu[0].text, "File");
    EXPECT_EQ(menu[0].submenu[0].text, "Exit");
    EXPECT_FALSE(menu[0].submenu[0].enabled);
    EXPECT_TRUE(menu[0].submenu[0].checked);
    // A key without a text leaves the item's label as it was.
    EXPECT_EQ(menu[0].submenu[2].text, "menu_file_unknown");
    EXPECT_EQ(menu[1].text, "MENU_TOOL_LANGUAGE");  // keys match exactly
    // The placeholder is gone and there is one item per listed language, its id being the base
    // plus the list index. The submenu is found although its key is in capitals and so was not
    // translated.
    ASSERT_EQ(menu[1].submenu.size(), 2u);
    EXPECT_EQ(menu[1].submenu[0].id, kLanguageCommandBase);
    EXPECT_EQ(menu[1].submenu[0].text, "English");
    EXPECT_FALSE(menu[1].submenu[0].checked);
    EXPECT_EQ(menu[1].submenu[1].id, kLanguageCommandBase + 1);
    EXPECT_TRUE(menu[1].submenu[1].checked);

    LangMgr none;
    Menu bare{{MenuItem::kPopup, "menu_tool_language", true, false, {placeholder}}};
    ASSERT_TRUE(TranslateMenu(bare, none, "English"));
    ASSERT_EQ(bare[0].submenu.size(), 1u);
    EXPECT_EQ(bare[0].submenu[0].text, "placeholder");
}

}  // namespace
}  // namespace vidmill
