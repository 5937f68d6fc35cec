/*
 * Writes subtitle files to a temporary folder, loads them with CSubtitleParse and checks that the
 * text comes out as UTF-8 whatever encoding the file had. Text that is neither UTF-8 nor UTF-16 is
 * read with the charset of the locale passed in. Files that cannot be opened, read, decoded or
 * parsed must each give their own code and add no track. The last test calls the UTF-16 check
 * directly on bytes.
 */
#include "SrtFixtures.h"
#include "TempDir.h"
#include "media/subtitles/CSubtitleParse.h"
#include "media/subtitles/SubtitleCodes.h"
#include "media/subtitles/SubtitleTextReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vidmill {
namespace {

using test::EncodeLatin1;
using test::EncodeUtf16;
using test::EncodeUtf8;
using test::TempDir;
using test::WriteFixture;

// Every code point is below 0x100, so EncodeLatin1 can write it without loss. The accented letters
// make the encodings differ in their bytes, and the second entry has two lines.
const std::u32string kSrt =
    U"1\r\n00:00:01,000 --> 00:00:02,500\r\nCaf\u00E9 d\u00E9j\u00E0 vu\r\n\r\n"
    U"2\r\n00:00:03,000 --> 00:00:04,000\r\nZweite Zeile f\u00FCr\r\n\u00BFQu\u00E9?\r\n";

// Uses a new parser for each file, so a successful load is always track 1. The entries are
// returned by value and outlive the parser.
std::vector<SubtitleEntry> Load(const std::filesystem::path& file, const UserLocale& locale = {}) {
    CSubtitleParse parser;
    const int track = parser.LoadFile(file, locale);
    EXPECT_EQ(track, 1) << file;
    return parser.Entries(track);
}

TEST(SrtReading, EveryEncodingGivesTheSameEntries) {
    TempDir dir;
    // The 8-bit file sets the standard for the others. Its texts are first compared with
    // spelled-out UTF-8 bytes, so that a mistake shared by all encodings cannot pass.
    const std::vector<SubtitleEntry> expected = Load(WriteFixture(dir.path(), "ansi.srt", EncodeLatin1(kSrt)));
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected[0].text, "Caf\xC3\xA9 d\xC3\xA9j\xC3\xA0 vu");
    EXPECT_EQ(expected[1].text, "Zweite Zeile f\xC3\xBCr\r\n\xC2\xBFQu\xC3\xA9?");

    std::string oddUtf16 = EncodeUtf16(kSrt, false, true);
    // The entries must match the standard all the same, so the stray byte may not spoil the last
    // line.
    oddUtf16.push_back('\x41');  // a cut-off code unit at the end
    struct Case {
        const char* name;
        std::string bytes;
    };
    // UTF-16 in little-endian order is tried with and without a byte order mark, in big-endian
    // order only with one.
    const Case cases[] = {
        {"utf8.srt", EncodeUtf8(kSrt)},
        {"utf8-bom.srt", "\xEF\xBB\xBF" + EncodeUtf8(kSrt)},
        {"utf16le-bom.srt", EncodeUtf16(kSrt, false, true)},
        {"utf16le.srt", EncodeUtf16(kSrt, false, false)},
        {"utf16be-bom.srt", EncodeUtf16(kSrt, true, true)},
        {"utf16le-odd.srt", oddUtf16},
    };
    for (const Case& c : cases) {
        const std::vector<SubtitleEntry> entries = Load(WriteFixture(dir.path(), c.name, c.bytes));
        ASSERT_EQ(entries.size(), expected.size()) << c.name;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].text, expected[i].text) << c.name;
            EXPECT_EQ(entries[i].start, expected[i].start) << c.name;
            EXPECT_EQ(entries[i].end, expected[i].end) << c.name;
        }
    }
}

TEST(SrtReading, LegacyTextUsesTheLocaleCharset) {
    TempDir dir;
    // "中文" in GBK, the Windows code page of a Chinese system.
    const auto file = WriteFixture(dir.path(), "gbk.srt", test::OneEntrySrt("\xD6\xD0\xCE\xC4"));
    // The bytes D6 D0 CE C4 are not valid UTF-8, as D6 must be followed by a byte from 80 to BF.
    // That is what brings the locale's charset into play.
    UserLocale chinese;
    chinese.legacyCharset = "GBK";
    const std::vector<SubtitleEntry> entries = Load(file, chinese);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "\xE4\xB8\xAD\xE6\x96\x87");

    // Invalid UTF-8 is not UTF-8: it is read as 8-bit text, undefined bytes become U+FFFD.
    const std::vector<SubtitleEntry> latin = Load(WriteFixture(dir.path(), "bad-utf8.srt", test::OneEntrySrt("A\xC3\x28\x81Z")));
    ASSERT_EQ(latin.size(), 1u);
    // C3 starts a two-byte UTF-8 sequence but 28 cannot continue it. Read as 8-bit text, C3
    // becomes U+00C3 (C3 83), 28 stays "(" and 81, which is undefined, becomes U+FFFD (EF BF BD).
    EXPECT_EQ(latin[0].text, "A\xC3\x83(\xEF\xBF\xBDZ");
}

TEST(SrtReading, LoadFailures) {
    TempDir dir;
    const auto bigFile = dir.path() / "big.srt";
    WriteFixture(dir.path(), "big.srt", "");
    // Grows the empty file to one byte over the limit without building the content in memory.
    std::filesystem::resize_file(bigFile, kMaxSubtitleFileBytes + 1);
    std::filesystem::create_directory(dir.path() / "folder.srt");
    UserLocale unknownCharset;
    unknownCharset.legacyCharset = "NO-SUCH-CHARSET";
    struct Case {
        std::filesystem::path file;
        UserLocale locale;
        int result;
    };
    // A missing file fails on opening, while a folder or an oversized file counts as a read
    // failure. The junk bytes get through decoding but hold no block. The last file needs its E9
    // bytes: they are not valid UTF-8, so the unknown charset is really asked for.
    const Case cases[] = {
        {dir.path() / "missing.srt", {}, kSubtitleOpenFailed},
        {dir.path() / "folder.srt", {}, kSubtitleReadFailed},
        {bigFile, {}, kSubtitleReadFailed},
        {WriteFixture(dir.path(), "empty.srt", ""), {}, kSubtitleNoEntries},
        {WriteFixture(dir.path(), "junk.srt", std::string("\x01\x02\xFF\xFE\x00\x7F", 6) + std::string(5000, '\xB0')), {},
         kSubtitleNoEntries},
        {WriteFixture(dir.path(), "latin.srt", test::OneEntrySrt("\xE9t\xE9")), unknownCharset, kSubtitleDecodeFailed},
    };
    for (const Case& c : cases) {
        CSubtitleParse parser;
        EXPECT_EQ(parser.LoadFile(c.file, c.locale), c.result) << c.file;
        // A failed load must not leave an empty track behind.
        EXPECT_EQ(parser.TrackCount(), 0) << c.file;
    }
}

TEST(SrtReading, Utf16Detection) {
    struct Case {
        const char* name;
        std::string bytes;
        bool utf16;
    };
    // The first text has no ASCII letters and so no zero bytes, which leaves the mark as the clue;
    // the second has no mark but many zero high bytes. Big-endian text gives false, as the check
    // covers little-endian order only. Inputs of one byte or none are too short for a code unit.
    const Case cases[] = {
        {"LE with BOM", EncodeUtf16(U"\u4E2D\u6587", false, true), true},
        {"LE without BOM, SRT text", EncodeUtf16(U"1\r\n00:00:01,000 --> 00:00:02,000\r\n\u4E2D\u6587\r\n", false, false), true},
        {"BE with BOM", EncodeUtf16(U"1\r\n00:00:01,000", true, true), false},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" "1\r\n", false},
        {"ASCII", "1\r\n00:00:01,000 --> 00:00:02,000\r\n", false},
        {"one byte", "1", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LooksLikeUtf16Le(c.bytes), c.utf16) << c.name;
    }
}

}  // namespace
}  // namespace vidmill
