/*
 * Tests SRT parsing from the smallest piece outwards: one time value, one timing line, whole
 * blocks, and then CSubtitleParse, which keeps loaded texts as tracks and looks them up by time.
 * All input is built in memory, so file access and encodings play no part. LoadBytes gives a track
 * number counted from 1 or an error code, and FindText gives 0 or a code, so the tests compare
 * exact values.
 */
#include "media/subtitles/CSubtitleParse.h"
#include "media/subtitles/SrtParser.h"
#include "media/subtitles/SubtitleCodes.h"
#include "i18n/Utf8Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vidmill {
namespace {

TEST(SrtTime, ValuesAndRejections) {
    struct Case {
        const char* text;
        std::optional<int32_t> ms;
    };
    // Hours, minutes, seconds and milliseconds add up: 01:02:03,004 is 3,600,000 + 120,000 + 3,000
    // + 4 = 3,723,004.
    const Case cases[] = {
        {"00:00:01,500", 1500},
        {"00:00:01.500", 1000},  // only "," introduces milliseconds
        {"01:02:03,004", 3'723'004},
        {"0:0:5", 5000},
        {"00:00:01,5xx", 1005},  // each piece counts its leading digits only
        {"1500", std::nullopt},
        {"00:01,500", std::nullopt},  // one ':' is not enough
        {"99999999999:00:00,000", std::nullopt},  // does not fit 32 bits
        {"-1:00:00,000", -3'600'000},  // negative values parse; the timing line rejects them
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseSrtTime(c.text), c.ms) << c.text;
    }
}

TEST(SrtTimingLine, ArrowRuleAndPositions) {
    struct Case {
        const char* line;
        bool ok;
        int32_t start, end, x1, x2, y1, y2;
    };
    // Times must fit a signed 32-bit count of milliseconds, at most 2,147,483,647. 596 hours make
    // 2,145,600,000 and pass; 597 would make 2,149,200,000.
    const Case cases[] = {
        {"00:00:01,500 --> 00:00:04,000", true, 1500, 4000, 0, 0, 0, 0},
        {"00:00:01,500   -->   00:00:04,000", true, 1500, 4000, 0, 0, 0, 0},
        {"00:00:01,500 --> 00:00:04,000 X1:10 X2:200 Y1:5 Y2:40", true, 1500, 4000, 10, 200, 5, 40},
        {"00:00:01,500 --> 00:00:04,000 X1:10 X2:-200 Y1:5 Y2:40", false, 0, 0, 0, 0, 0, 0},
        {"00:00:01,500-->00:00:04,000", false, 0, 0, 0, 0, 0, 0},  // no space at all
        {"00:00:00,000 --> 00:00:00,000", false, 0, 0, 0, 0, 0, 0},  // end must be above 0
        {"-1:00:01,000 --> 00:00:04,000", false, 0, 0, 0, 0, 0, 0},
        {"00:00:01,000 --> 99999:00:00,000", false, 0, 0, 0, 0, 0, 0},  // beyond 32 bits
        {"00:00:01,000 --> 596:00:00,000", true, 1000, 2'145'600'000, 0, 0, 0, 0},
        {"00:00:00,000 --> 00:00:00,001", true, 0, 1, 0, 0, 0, 0},
        {"00:00:01,000 --> garbage", false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh entry for each line, so values left by an earlier case cannot hide a field that
        // was not set.
        SubtitleEntry entry;
        ASSERT_EQ(ParseTimingLine(c.line, entry), c.ok) << c.line;
        // The numbers given for rejected lines are fillers and are not compared.
        if (c.ok) {
            EXPECT_EQ(entry.start, c.start) << c.line;
            EXPECT_EQ(entry.end, c.end) << c.line;
            EXPECT_EQ(entry.x1, c.x1) << c.line;
            EXPECT_EQ(entry.x2, c.x2) << c.line;
            EXPECT_EQ(entry.y1, c.y1) << c.line;
            EXPECT_EQ(entry.y2, c.y2) << c.line;
        }
    }
}

TEST(SrtBlocks, BadBlocksAreSkippedAndTheRestLoads) {
    // Only the blocks headed "1", "x" and "7" survive. The text also opens with blank lines, has
    // extra ones between blocks and ends without one, and none of this may cost an entry.
    const std::string text =
        "\r\n \r\n1\r\n00:00:01,000 --> 00:00:02,000\r\nfirst\r\n\r\n"
        "2\r\n00:00:03,000 --> 00:00:04,000\r\n   \r\n\r\n"         // empty text
        "3\r\n00:00:05,000-->00:00:06,000\r\nno space\r\n\r\n"    // timing line without a space
        "-4\r\n00:00:07,000 --> 00:00:08,000\r\nnegative\r\n\r\n"  // negative index
        "5\r\n\r\n\r\n"                                              // nothing but an index
        "x\r\n00:00:09,000 --> 00:00:10,000\r\n  two \r\nlines  \r\n\r\n\r\n\r\n"
        "7\r\n00:00:11,000 --> 00:00:12,000\r\nlast\n";
    const std::vector<SubtitleEntry> entries = ParseSrtText(text);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].index, 1);
    EXPECT_EQ(entries[0].text, "first");
    EXPECT_EQ(entries[1].index, 0);  // "x" converts to 0, which is not negative
    EXPECT_EQ(entries[1].start, 9000);
    // Spaces are trimmed at the two ends of the whole text, not of each line: the one after "two"
    // stays.
    EXPECT_EQ(entries[1].text, "two \r\nlines");
    EXPECT_EQ(entries[2].text, "last");
}

TEST(SrtBlocks, BareLineFeedsReadLikeCrLf) {
    const std::string lfOnly =
        "1\n00:00:01,000 --> 00:00:02,000\nhello\nthere\n\n2\n00:00:03,000 --> 00:00:04,000\nworld\n";
    const std::vector<SubtitleEntry> entries = ParseSrtText(lfOnly);
    ASSERT_EQ(entries.size(), 2u);
    // Lines are joined with CR LF whatever the source used.
    EXPECT_EQ(entries[0].text, "hello\r\nthere");
    EXPECT_EQ(entries[1].start, 3000);
    EXPECT_EQ(entries[1].text, "world");
    // Mixed line ends in one file.
    const std::string mixed = "1\r\n00:00:01,000 --> 00:00:02,000\r\nhello\n\n2\n00:00:03,000 --> 00:00:04,000\r\nworld";
    EXPECT_EQ(ParseSrtText(mixed).size(), 2u);
    CSubtitleParse parser;
    // The result is the number of the new track, not of its entries, of which this text has two.
    EXPECT_EQ(parser.LoadBytes(lfOnly, {}), 1);
    EXPECT_EQ(parser.TrackCount(), 1);
}

TEST(SrtBlocks, TextIsCutTo255Characters) {
    std::string longText;
    // 300 characters take 900 bytes. A limit counted in bytes would keep just 85 of them, or split
    // one at another length, which the count and the validity check below would show.
    for (int i = 0; i < 300; ++i) {
        longText += "\xE4\xB8\xAD";  // a three-byte character
    }
    const std::vector<SubtitleEntry> entries =
        ParseSrtText("1\r\n00:00:01,000 --> 00:00:02,000\r\n" + longText + "\r\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(utf8::CountChars(entries[0].text), kMaxEntryChars);
    EXPECT_TRUE(utf8::IsValid(entries[0].text));
}

TEST(SrtBlocks, HugeLinesAndJunkDoNotBreakParsing) {
    // The first block has an overlong index line and a timing line of colons and digits without an
    // arrow, so it is dropped. The block after it must still load.
    std::string junk(100'000, 'a');
    junk += "\r\n" + std::string(100'000, ':') + " " + std::string(100'000, '9') + "\r\n\r\n";
    junk += "2\r\n00:00:01,000 --> 00:00:02,000\r\n" + std::string(100'000, 'z') + "\r\n";
    const std::vector<SubtitleEntry> entries = ParseSrtText(junk);
    ASSERT_EQ(entries.size(), 1u);
    // The letter z takes one byte, so size and character count agree.
    EXPECT_EQ(entries[0].text.size(), kMaxEntryChars);
}

// Each test gets a new fixture and so an empty parser, which is why the first successful load is
// track 1. Load stores the result unchecked: track_ may also hold an error code.
class DueText : public ::testing::Test {
protected:
    void Load(const std::string& srt) { track_ = parser_.LoadBytes(srt, {}); }

    CSubtitleParse parser_;
    int track_ = 0;
};

TEST_F(DueText, EndIsInclusiveAndOverlappingEntriesRunTogether) {
    Load("1\r\n00:00:01,000 --> 00:00:02,000\r\nOne\r\n\r\n"
         "2\r\n00:00:02,000 --> 00:00:03,000\r\nTwo\r\n\r\n"
         "3\r\n00:00:02,500 --> 00:00:02,600\r\nThree\r\n");
    ASSERT_EQ(track_, 1);
    struct Case {
        int64_t time;
        int result;
        const char* text;
    };
    // Both ends of an entry count as due, so at 2000 the first entry is still shown while the
    // second already is. Texts are joined in file order with nothing between them; at 2550 the
    // third lies inside the second.
    const Case cases[] = {
        {999, kSubtitleNothingDue, ""},  {1000, 0, "One"},    {2000, 0, "OneTwo"},
        {2001, 0, "Two"},                {2550, 0, "TwoThree"}, {3000, 0, "Two"},
        {3001, kSubtitleNothingDue, ""},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_EQ(parser_.FindText(track_, c.time, text), c.result) << c.time;
        EXPECT_EQ(text, c.text) << c.time;
    }
    std::string text;
    EXPECT_EQ(parser_.FindText(2, 1500, text), kSubtitleNothingDue);  // no such track
}

TEST_F(DueText, TextsOf511CharactersOrMoreAreNotShown) {
    // One entry holds at most 255 characters, so it takes several entries due at the same time to
    // reach the limit on the joined text. They all carry index 1, and repeated indexes are
    // accepted.
    const std::string full(255, 'x');
    const auto entry = [](const std::string& text) { return "1\r\n00:00:01,000 --> 00:00:02,000\r\n" + text + "\r\n\r\n"; };
    struct Case {
        std::string srt;
        int result;
    };
    const Case cases[] = {
        {entry(full) + entry(full), 0},                                   // 510
        {entry(full) + entry(full) + entry("y"), kSubtitleTextTooLong},   // 511
    };
    for (const Case& c : cases) {
        CSubtitleParse parser;
        const int track = parser.LoadBytes(c.srt, {});
        std::string text;
        EXPECT_EQ(parser.FindText(track, 1500, text), c.result);
        // A text that is too long comes back empty, not shortened.
        EXPECT_EQ(text.empty(), c.result != 0);
    }
}

TEST_F(DueText, EveryLoadAddsANumberedTrack) {
    const std::string first = "1\r\n00:00:01,000 --> 00:00:02,000\r\nfirst\r\n";
    const std::string second = "1\r\n00:00:01,000 --> 00:00:02,000\r\nsecond\r\n";
    EXPECT_EQ(parser_.LoadBytes(first, {}), 1);
    // A load that finds no entries uses up no number, so the next good one becomes track 2.
    EXPECT_EQ(parser_.LoadBytes("nothing here", {}), kSubtitleNoEntries);
    EXPECT_EQ(parser_.LoadBytes(second, {}), 2);
    std::string text;
    // The first track must still answer with its own text after the later loads.
    ASSERT_EQ(parser_.FindText(1, 1500, text), 0);
    EXPECT_EQ(text, "first");
    ASSERT_EQ(parser_.FindText(2, 1500, text), 0);
    EXPECT_EQ(text, "second");
}

}  // namespace
}  // namespace vidmill
