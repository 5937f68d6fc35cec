#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vidmill {

// The language files in the lang folder and the string table of the current one.
// Used on the user-interface thread only.
class LangMgr {
public:
    struct LangInfo {
        std::string name;  // display name, also the identifier stored in the settings
        std::string creator;
        std::string desc;
        std::string tip;
        std::string path;
        std::string localid;
    };

    // Rebuilds the language list from the *.xml files of the folder (sorted by file
    // name, so the list is the same on every file system). True when any was listed.
    bool ScanLanguages(const std::filesystem::path& folder);
    int GetLanguageCount() const { return static_cast<int>(languages_.size()); }
    std::string GetLanguageName(int index) const;
    const std::vector<LangInfo>& languages() const { return languages_; }

    // Makes the named language current (empty: the locale's default); falls back to
    // "English" when no file carries the name. True when a file was loaded.
    bool SelectLanguage(std::string_view name);
    // Replaces the string table with the file's strings; true when any was loaded.
    bool LoadStrings(const std::filesystem::path& file);
    // The text of a key, empty when the current language does not define it.
    const std::string& GetText(std::string_view key) const;
    const std::string& currentFile() const { return currentFile_; }

    // The language name the user's locale asks for (LC_ALL, LC_MESSAGES, LANG).
    static std::string DefaultLanguageName();

private:
    std::vector<LangInfo> languages_;
    std::map<std::string, std::string, std::less<>> strings_;
    std::string currentFile_;
};

// The text of a key, or the key itself when the current language has no text for it
// (catalogue names such as "DivX Movie" that carry no display text show as they are).
std::string DisplayText(const LangMgr& languages, std::string_view key);

// The Windows-style locale identifier of a POSIX locale name such as "zh_CN.UTF-8" or
// "de_AT@euro"; 0x0409 for locales the table does not know.
std::uint32_t LocaleIdFromPosix(std::string_view posixLocale);
// The language name for a locale identifier, "English" when the table has none.
std::string LanguageNameForLocaleId(std::uint32_t localeId);

}  // namespace vidmill
