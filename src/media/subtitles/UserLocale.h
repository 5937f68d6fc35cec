#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vidmill {

// What the subtitle code takes from the user's POSIX locale.
struct UserLocale {
    // Names of the user's language that an SRT file's suffix may carry ("zh",
    // "CN", "zh_CN", "zh-CN", "zho", "chi", "CHN", "Chinese" ...), compared
    // without regard to case.
    std::vector<std::string> languageTags;
    // iconv name of the 8-bit character set for subtitle files that are neither
    // UTF-16 nor UTF-8.
    std::string legacyCharset = "WINDOWS-1252";
};

// Derives the locale from locale names in the form language[_territory][.codeset][@modifier].
// messagesLocale decides the language tags, ctypeLocale the legacy character set.
// The glibc locale data adds the three-letter codes and the language names when
// that locale is installed.
UserLocale UserLocaleFromNames(std::string_view messagesLocale, std::string_view ctypeLocale);

// The process environment's locale: LC_ALL, else LC_MESSAGES / LC_CTYPE, else LANG.
UserLocale UserLocaleFromEnvironment();

// True when suffix equals one of the tags without regard to (ASCII) case.
bool MatchesLanguageTag(std::string_view suffix, const std::vector<std::string>& tags);

}  // namespace vidmill
