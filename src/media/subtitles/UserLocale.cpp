/*
 * Turns POSIX locale names into the list of language tags and the fallback character set for 8-bit
 * subtitle text. UserLocaleFromEnvironment picks one name for messages and one for character types
 * and hands both to UserLocaleFromNames, which cuts them up with the same splitter. Installed
 * locale data is opened through short-lived handles, so the process's own locale is never changed
 * and there is no shared state.
 */
#include "media/subtitles/UserLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace vidmill {

namespace {

struct LocaleName {
    std::string language;   // "zh"
    std::string territory;  // "CN"
    std::string codeset;    // "UTF-8"
};

// Cuts from the tail forward, so "sr_RS.UTF-8@latin" gives "sr", "RS" and "UTF-8". The codeset has
// to go before the underscore search: in "ja.SHIFT_JIS" the underscore belongs to the codeset, and
// the territory stays empty.
LocaleName SplitLocaleName(std::string_view name) {
    LocaleName parts;
    if (const auto at = name.find('@'); at != std::string_view::npos) {
        name = name.substr(0, at);
    }
    if (const auto dot = name.find('.'); dot != std::string_view::npos) {
        parts.codeset = std::string(name.substr(dot + 1));
        name = name.substr(0, dot);
    }
    if (const auto underscore = name.find('_'); underscore != std::string_view::npos) {
        parts.territory = std::string(name.substr(underscore + 1));
        name = name.substr(0, underscore);
    }
    parts.language = std::string(name);
    return parts;
}

// Changes A to Z only and leaves other bytes alone, so the result does not depend on the global
// locale as tolower's would.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

// "C.UTF-8" counts too, because the codeset is already split off.
bool IsPlainCLocale(const LocaleName& parts) {
    return parts.language.empty() || parts.language == "C" || parts.language == "POSIX";
}

struct LocaleDeleter {
    void operator()(locale_t handle) const { freelocale(handle); }
};
using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleDeleter>;

// Copies the view because newlocale needs a terminated string. The handle is empty when the locale
// cannot be opened, so callers test it first.
LocaleHandle OpenLocale(int mask, std::string_view name) {
    const std::string text(name);
    return LocaleHandle(newlocale(mask, text.c_str(), nullptr));
}

// Drops empty tags and repeats in another case: for "de_DE" the territory "DE" is not added after
// "de".
void AddTag(std::vector<std::string>& tags, std::string tag) {
    if (tag.empty() || MatchesLanguageTag(tag, tags)) {
        return;
    }
    tags.push_back(std::move(tag));
}

// The code page Windows would use for 8-bit text in this language and country:
// subtitle files in a legacy encoding usually come from there.
std::string WindowsCodePageFor(const LocaleName& parts) {
    const std::string language = Lower(parts.language);
    const std::string territory = Lower(parts.territory);
    struct Row {
        const char* language;
        const char* charset;
    };
    static constexpr Row kRows[] = {
        {"ja", "CP932"},     {"ko", "CP949"},     {"th", "CP874"},     {"vi", "CP1258"},
        {"ru", "CP1251"},    {"uk", "CP1251"},    {"be", "CP1251"},    {"bg", "CP1251"},
        {"sr", "CP1251"},    {"mk", "CP1251"},    {"kk", "CP1251"},    {"pl", "CP1250"},
        {"cs", "CP1250"},    {"sk", "CP1250"},    {"hu", "CP1250"},    {"sl", "CP1250"},
        {"hr", "CP1250"},    {"ro", "CP1250"},    {"bs", "CP1250"},    {"sq", "CP1250"},
        {"el", "CP1253"},    {"tr", "CP1254"},    {"az", "CP1254"},    {"he", "CP1255"},
        {"ar", "CP1256"},    {"fa", "CP1256"},    {"ur", "CP1256"},    {"lt", "CP1257"},
        {"lv", "CP1257"},    {"et", "CP1257"},
    };
    // Chinese depends on the territory: zh_TW gives BIG5, while zh_CN and a bare "zh" give GBK.
    if (language == "zh") {
        const bool traditional = territory == "tw" || territory == "hk" || territory == "mo";
        return traditional ? "BIG5" : "GBK";
    }
    for (const Row& row : kRows) {
        if (language == row.language) {
            return row.charset;
        }
    }
    return "WINDOWS-1252";
}

std::string LegacyCharsetFor(std::string_view ctypeLocale) {
    const LocaleName parts = SplitLocaleName(ctypeLocale);
    if (IsPlainCLocale(parts)) {
        return "WINDOWS-1252";
    }
    std::string codeset = parts.codeset;
    if (codeset.empty()) {
        // A name without codeset uses the locale's own default one (zh_CN is GB2312).
        if (const LocaleHandle handle = OpenLocale(LC_CTYPE_MASK, ctypeLocale)) {
            // The returned text belongs to the locale, so it is copied into codeset before the
            // handle frees it.
            codeset = nl_langinfo_l(CODESET, handle.get());
        }
    }
    const std::string lower = Lower(codeset);
    // UTF-8 is no use as a fallback, since only text that failed the UTF-8 test needs one; the
    // language decides instead. "ru_RU.UTF-8" gives CP1251, but "ru_RU.KOI8-R" keeps KOI8-R.
    if (lower.empty() || lower == "utf-8" || lower == "utf8" || lower == "ansi_x3.4-1968") {
        return WindowsCodePageFor(parts);
    }
    return codeset;
}

const char* EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? value : nullptr;
}

// A variable set to an empty value counts as unset, and the next one is tried.
std::string LocaleFromEnvironment(const char* category) {
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        if (const char* value = EnvironmentValue(name)) {
            return value;
        }
    }
    return "C";
}

}  // namespace

bool MatchesLanguageTag(std::string_view suffix, const std::vector<std::string>& tags) {
    const std::string wanted = Lower(suffix);
    return std::any_of(tags.begin(), tags.end(),
                       [&](const std::string& tag) { return Lower(tag) == wanted; });
}

UserLocale UserLocaleFromNames(std::string_view messagesLocale, std::string_view ctypeLocale) {
    UserLocale locale;
    // Set before the early return below, so a plain C messages locale still gets the character set
    // of its ctype locale.
    locale.legacyCharset = LegacyCharsetFor(ctypeLocale);

    const LocaleName parts = SplitLocaleName(messagesLocale);
    if (IsPlainCLocale(parts)) {
        return locale;
    }
    std::vector<std::string>& tags = locale.languageTags;
    AddTag(tags, parts.language);
    AddTag(tags, parts.territory);
    if (!parts.territory.empty()) {
        AddTag(tags, parts.language + "_" + parts.territory);
        AddTag(tags, parts.language + "-" + parts.territory);
    }
    // If the locale is not installed, the tags taken from the name itself remain. The mask must
    // cover the categories of the items queried below.
    if (const LocaleHandle handle =
            OpenLocale(LC_ADDRESS_MASK | LC_IDENTIFICATION_MASK, messagesLocale)) {
        for (const nl_item item : {_NL_ADDRESS_LANG_AB, _NL_ADDRESS_COUNTRY_AB2, _NL_ADDRESS_LANG_TERM,
                                   _NL_ADDRESS_LANG_LIB, _NL_ADDRESS_COUNTRY_AB3,
                                   _NL_IDENTIFICATION_LANGUAGE, _NL_ADDRESS_LANG_NAME}) {
            const char* value = nl_langinfo_l(item, handle.get());
            AddTag(tags, value != nullptr ? value : "");
        }
    }
    return locale;
}

// The two names are looked up separately: LANG=en_US.UTF-8 with LC_CTYPE=ja_JP.UTF-8 gives English
// tags and CP932.
UserLocale UserLocaleFromEnvironment() {
    return UserLocaleFromNames(LocaleFromEnvironment("LC_MESSAGES"), LocaleFromEnvironment("LC_CTYPE"));
}

}  // namespace vidmill
