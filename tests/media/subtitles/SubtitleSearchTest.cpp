/*
 * Covers the choice of an SRT file for a video and the user locale that steers it. The first tests
 * feed plain strings to the name rules: token matching, episode numbers and language suffixes. The
 * folder tests then check the combined outcome through FindSubtitleBeside and, one layer up,
 * through CSubtitleParse::LoadBySearch, which also parses the file it finds. The last two derive
 * language tags and a legacy charset from locale names; the tags are what the search compares with
 * a file's suffix.
 */
#include "SrtFixtures.h"
#include "TempDir.h"
#include "TestLocale.h"
#include "media/subtitles/CSubtitleParse.h"
#include "media/subtitles/SubtitleCodes.h"
#include "media/subtitles/SubtitleSearch.h"
#include "media/subtitles/UserLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vidmill {
namespace {

using test::TempDir;

TEST(SubtitleSearch, NameMatching) {
    struct Case {
        const char* video;
        const char* candidate;
        bool match;
    };
    // The tokens of the video name are counted, and the notes give how many the candidate must
    // share. "the.big.bang.theory" has four and needs three, so "the-big-bang" passes and
    // "big.bang", with two, fails. Case, order and the kind of separator do not matter:
    // "five-four-three" matches three of five.
    const Case cases[] = {
        // One token matches only itself, with or without a language suffix.
        {"holiday", "concert", false},
        {"holiday", "holiday", true},
        {"holiday", "Holiday.en", true},
        {"holiday", "holiday_eng", true},
        {"holiday", "holiday-fr", true},
        {"holiday", "holiday.concert.en", false},
        {"holiday", "holiday.2019", true},  // the video carries no episode number
        {"movie", "anything else", false},
        {"...", "x", true},  // no tokens at all
        {"a.b", "A_x", true},              // n = 2 needs 1
        {"a.b", "c", false},
        {"the.big.bang.theory", "The Big Bang Theory.S01", true},
        {"the.big.bang.theory", "the-big-bang", true},  // n = 4 needs 3
        {"the.big.bang.theory", "big.bang", false},
        {"one.two.three.four.five", "five-four-three", true},  // n = 5 needs 3
        {"one.two.three.four.five", "one.two", false},
        {"a.b.c.d.e", "e-d-c", false},  // lone letters are episodes: e is not c
        // Episode numbers in both names must agree, in each of their forms.
        {"Show.S01E02", "show.s01e03.eng", false},
        {"Show.S01E02", "Show.S01E01", false},
        {"Show.S01E02", "show.s01e02.eng", true},
        {"Show.S01E02", "Show.chs", true},  // the candidate carries none
        {"Show Season 2 Episode 10", "Show Season 2 Episode 10 eng", true},
        {"Show Season 2 Episode 10", "Show Season 2 Episode 11", false},
        {"Film (3)", "Film (3).en", true},
        {"Film (3)", "Film (4)", false},
        {"Film.b", "Film.b.de", true},
        {"Film.b", "Film.c", false},
        {"Film.Part.2", "film part 2", true},
        {"Film.Part.2", "film part 1", false},
        {"Big.Film", "big.film", true},  // no episode numbers at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubtitleNameMatches(c.video, c.candidate), c.match) << c.video << " / " << c.candidate;
    }
}

TEST(SubtitleSearch, EpisodeNumbers) {
    struct Case {
        const char* name;
        std::optional<int> episode;
    };
    // A lone letter counts from a as 0, so "Film.b" gives 1 and "f" gives 5. A number too large
    // for int is held at 2147483647 instead of wrapping, and a digit inside a word, as in "cd1x",
    // gives no episode.
    const Case cases[] = {
        {"Show.S01E02", 2},
        {"Show.S01E02.chs", 2},
        {"Show Season 2 Episode 10", 10},
        {"Ep.07-", 7},
        {"Film (3)", 3},
        {"Film(2)b", 1},    // a lone letter after the bracketed number wins
        {"Film.a.(2)", 2},  // a lone letter before it does not
        {"Film.b", 1},
        {"f", 5},
        {"Movie", std::nullopt},
        {"cd1x", std::nullopt},
        {"Show.99999999999999", 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EpisodeNumber(c.name), c.episode) << c.name;
    }
}

TEST(SubtitleSearch, LanguageSuffixes) {
    struct Case {
        const char* name;
        const char* suffix;
    };
    // The suffix starts after the last dot if there is one, so "a_b.c-d" yields "c-d" with its
    // hyphen kept; without a dot, an underscore or hyphen starts it. A name with no separator
    // yields an empty string.
    const Case cases[] = {
        {"Show.S01E02.chs", "chs"}, {"Show_eng", "eng"}, {"Show-fr", "fr"}, {"a_b.c-d", "c-d"}, {"Show", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageSuffix(c.name), c.suffix) << c.name;
    }
}

TEST(SubtitleSearch, ChoiceBesideTheVideo) {
    struct Case {
        const char* label;
        const char* video;
        std::vector<std::string> files;
        std::vector<std::string> tags;
        std::string chosen;  // file name, or empty when the result is an error
        int result;
    };
    const char* show = "Show.S01E02.avi";
    // The rows fix an order of precedence: matching name, then same episode, then language tag,
    // then name order. With tag "eng", "Show.S01E02.chs.srt" still beats "Show.S01E01.eng.srt",
    // because the episode is decided first.
    const Case cases[] = {
        {"neither suffix is a tag: first in name order", show,
         {"Show.S01E02.eng.srt", "Show.S01E02.chs.srt"}, {"de", "DE"}, "Show.S01E02.chs.srt", 0},
        {"suffix matches a tag", show, {"Show.S01E02.chs.srt", "Show.S01E02.eng.srt"}, {"en", "ENG"}, "Show.S01E02.eng.srt", 0},
        {"same episode before language", show, {"Show.S01E01.eng.srt", "Show.S01E02.chs.srt"}, {"eng"},
         "Show.S01E02.chs.srt", 0},
        {"no episode in the candidates: language among all", show, {"Show.chs.srt", "Show.eng.srt"}, {"eng"},
         "Show.eng.srt", 0},
        {"only other episodes", show, {"Show.S01E01.srt", "Show.S01E03.eng.srt"}, {"eng"}, "", kSubtitleNotFound},
        {"extension in any case, name kept", show, {"Other.Film.srt", "show.s01e02.SRT", "Show.S01E02.avi"}, {},
         "show.s01e02.SRT", 0},
        {"no SRT file", show, {"Show.S01E02.txt", "Show.S01E02.srt.bak"}, {}, "", kSubtitleNotFound},
        {"no matching name", show, {"Other.Film.srt"}, {}, "", kSubtitleNotFound},
        {"one-word video, another video's subtitles", "holiday.mp4", {"concert.srt"}, {}, "", kSubtitleNotFound},
        {"one-word video, its own subtitles by language", "holiday.mp4",
         {"concert.srt", "holiday.de.srt", "holiday.en.srt"}, {"en"}, "holiday.en.srt", 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const std::string& file : c.files) {
            // Empty files are enough, because the search judges names and does not parse contents.
            test::WriteFixture(dir.path(), file, "");
        }
        // Its name fits the episode, so in the "no SRT file" row counting it would turn
        // kSubtitleNotFound into a match.
        std::filesystem::create_directory(dir.path() / "Show.S01E02.folder.srt");  // folders never count
        std::filesystem::path found;
        EXPECT_EQ(FindSubtitleBeside(dir.path() / c.video, c.tags, found), c.result) << c.label;
        if (c.result == 0) {
            EXPECT_EQ(found, dir.path() / c.chosen) << c.label;
        }
    }
}

TEST(SubtitleSearch, SourcePathFailures) {
    TempDir dir;
    std::filesystem::path found;
    // A bare file name has no parent folder to search, which is reported apart from a folder that
    // cannot be opened and from one that opens but holds no match.
    EXPECT_EQ(FindSubtitleBeside("Show.avi", {}, found), kSubtitleNoFolder);
    EXPECT_EQ(FindSubtitleBeside(dir.path() / "missing" / "Show.avi", {}, found), kSubtitleOpenFailed);
    CSubtitleParse parser;
    EXPECT_EQ(parser.LoadBySearch("Show.avi", {}), kSubtitleNoFolder);
    EXPECT_EQ(parser.LoadBySearch(dir.path() / "Show.avi", {}), kSubtitleNotFound);
}

TEST(SubtitleSearch, LoadsTheChosenFile) {
    TempDir dir;
    test::WriteFixture(dir.path(), "Show.S01E02.chs.srt", test::OneEntrySrt("chs"));
    test::WriteFixture(dir.path(), "Show.S01E02.eng.srt", test::OneEntrySrt("eng"));
    // Matches its own video by name but has no entries, so the last check gets kSubtitleNoEntries:
    // the search succeeded and the parse failed.
    test::WriteFixture(dir.path(), "Show.S01E03.eng.srt", "broken");
    UserLocale locale;
    locale.languageTags = {"en", "eng"};
    CSubtitleParse parser;
    const int track = parser.LoadBySearch(dir.path() / "Show.S01E02.avi", locale);
    ASSERT_EQ(track, 1);
    std::string text;
    ASSERT_EQ(parser.FindText(track, 1500, text), 0);
    EXPECT_EQ(text, "eng");
    EXPECT_EQ(parser.LoadBySearch(dir.path() / "Show.S01E03.avi", locale), kSubtitleNoEntries);
}

bool HasTag(const UserLocale& locale, const char* tag) {
    return MatchesLanguageTag(tag, locale.languageTags);
}

TEST(UserLocaleTags, FromLocaleNames) {
    struct Case {
        const char* messages;
        const char* ctype;
        std::vector<const char*> tags;
        const char* charset;
    };
    // The messages name gives the tags and the ctype name gives the charset. An explicit ctype
    // charset such as ISO-8859-15 is taken as it is; UTF-8 is no legacy charset, so one is picked
    // by locale instead, as GBK for zh_CN and BIG5 for zh_TW. C and POSIX name no language and
    // give no tags.
    const Case cases[] = {
        {"zh_CN.UTF-8", "zh_CN.UTF-8", {"zh", "CN", "zh_CN", "zh-CN"}, "GBK"},
        {"zh_TW.UTF-8", "zh_TW.UTF-8", {"zh", "TW", "zh-TW"}, "BIG5"},
        {"ru_RU.UTF-8", "ru_RU.UTF-8", {"ru", "RU", "ru-RU"}, "CP1251"},
        {"en_US.UTF-8", "en_US.ISO-8859-15", {"en", "US", "en-US"}, "ISO-8859-15"},
        {"de_DE@euro", "fr_FR.utf8", {"de", "DE", "de-DE"}, "WINDOWS-1252"},
        {"C", "C.UTF-8", {}, "WINDOWS-1252"},
        {"POSIX", "POSIX", {}, "WINDOWS-1252"},
    };
    for (const Case& c : cases) {
        const UserLocale locale = UserLocaleFromNames(c.messages, c.ctype);
        // Checks presence, so a locale may carry further tags; an empty row, by contrast, demands
        // an empty list.
        for (const char* tag : c.tags) {
            EXPECT_TRUE(HasTag(locale, tag)) << c.messages << " lacks " << tag;
        }
        if (c.tags.empty()) {
            EXPECT_TRUE(locale.languageTags.empty()) << c.messages;
        }
        EXPECT_EQ(locale.legacyCharset, c.charset) << c.ctype;
    }
    // Letter case is ignored, but the whole tag must match: "en" is not accepted as the start of
    // "eng".
    EXPECT_TRUE(MatchesLanguageTag("ENG", {"fr", "eng"}));
    EXPECT_FALSE(MatchesLanguageTag("en", {"eng"}));
}

TEST(UserLocaleTags, InstalledLocaleDataAddsCodesAndNames) {
    // The codes and names come from glibc's data for the locale, compiled here.
    const char* name = "zh_CN.UTF-8";
    // Declared before the lookup and kept to the end of the test, so the compiled data is there
    // when UserLocaleFromNames asks for it.
    const test::TestLocale chinese(name);
    ASSERT_TRUE(chinese.ok()) << "localedef or the locale sources are missing";
    const UserLocale locale = UserLocaleFromNames(name, name);
    for (const char* tag : {"zho", "chi", "CHN", "Chinese"}) {
        EXPECT_TRUE(HasTag(locale, tag)) << tag;
    }
}

}  // namespace
}  // namespace vidmill
