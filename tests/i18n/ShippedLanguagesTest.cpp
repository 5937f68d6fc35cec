/*
 * Holds the language files in the program's lang folder against keys.txt, so a new key has to be
 * added to all of them together. Each file is read twice: through XmlDocument for its keys in file
 * order, and through LangMgr for the texts a lookup returns.
 */
#include "i18n/LangMgr.h"
#include "i18n/XmlDocument.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace vidmill {
namespace {

std::filesystem::path LangFolder() { return std::filesystem::path(VIDMILL_PROGRAM_DIR) / "lang"; }

// A missing keys.txt gives an empty list and no error; the caller's size check catches that.
std::vector<std::string> ListedKeys() {
    std::ifstream in(LangFolder() / "keys.txt");
    std::vector<std::string> keys;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            keys.push_back(line);
        }
    }
    return keys;
}

// Every shipped language defines exactly the listed keys, in order, with a text each.
TEST(ShippedLanguagesTest, EveryLanguageDefinesEveryKey) {
    const std::vector<std::string> keys = ListedKeys();
    ASSERT_GT(keys.size(), 150u);
    LangMgr mgr;
    ASSERT_TRUE(mgr.ScanLanguages(LangFolder()));
    std::set<std::string> names;
    for (const auto& info : mgr.languages()) {
        names.insert(info.name);
        XmlDocument doc;
        ASSERT_TRUE(doc.Load(info.path, false)) << info.path;
        std::vector<std::string> fileKeys;
        for (XmlNode node = doc.SelectNode({}, "langfile/language").first_child(); node; node = node.next_sibling()) {
            if (XmlDocument::NodeType(node) == XmlDocument::kElement) {
                fileKeys.emplace_back(node.name());
            }
        }
        // Also catches extra, repeated or misplaced keys, which lookups would not show.
        EXPECT_EQ(fileKeys, keys) << info.name;
        ASSERT_TRUE(mgr.SelectLanguage(info.name));
        for (const std::string& key : keys) {
            EXPECT_FALSE(mgr.GetText(key).empty()) << info.name << ": " << key;
        }
    }
    // An exact match: adding or dropping a language means changing this set.
    EXPECT_EQ(names, (std::set<std::string>{"English", "简体中文", "繁體中文", "Français", "deutsch", "español", "日本語"}));

    ASSERT_TRUE(mgr.SelectLanguage("English"));
    EXPECT_EQ(mgr.GetText("product_name"), "Vidmill");
}

}  // namespace
}  // namespace vidmill
