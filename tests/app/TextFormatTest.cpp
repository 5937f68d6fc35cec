/*
 * Pins the exact text shown for durations, grouped numbers and file sizes, the layout of file
 * times, and the UTF-16 made from valid and malformed UTF-8. Nearly all checks compare fixed
 * inputs with literal results. The file-time test needs a real file in a temporary folder, and it
 * checks the layout instead of the value, since the time of writing differs on each run.
 */
#include "app/TextCodec.h"
#include "app/TextFormat.h"

#include "TempDir.h"

#include <cctype>
#include <gtest/gtest.h>

namespace vidmill {
namespace {

TEST(TextFormatTest, Durations) {
    EXPECT_EQ(FormatDuration(0), "00:00:00");
    // 3725 is 1 * 3600 + 2 * 60 + 5. Hours are not wrapped into days, so 360000 seconds give 100
    // hours.
    EXPECT_EQ(FormatDuration(3725), "01:02:05");
    EXPECT_EQ(FormatDuration(360000), "100:00:00");
}

TEST(TextFormatTest, ThousandsAndFileSizes) {
    EXPECT_EQ(FormatThousands(123), "123");
    EXPECT_EQ(FormatThousands(1234), "1,234");
    EXPECT_EQ(FormatThousands(1234567), "1,234,567");
    EXPECT_EQ(FormatThousands(-1234), "-1,234");

    struct Case { std::int64_t bytes; const char* text; };
    // The unit is chosen before rounding: 1048575 bytes are still KB, and 1023.999 then rounds to
    // "1,024.00 KB". GB is the largest unit, so 2048 GB stay in GB.
    const Case cases[] = {
        {0, "0 bytes"}, {-5, "0 bytes"}, {1, "1"}, {1023, "1,023"}, {1024, "1.00 KB"}, {1536, "1.50 KB"},
        {1048575, "1,024.00 KB"}, {1048576, "1.00 MB"}, {1073741823, "1,024.00 MB"},
        {1073741823LL * 2, "2.00 GB"}, {2147483648LL * 3, "6.00 GB"}, {5000000000LL, "4.66 GB"},
        {1099511627776LL * 2, "2,048.00 GB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFileSize(c.bytes), c.text) << c.bytes;
    }
}

TEST(TextFormatTest, FileTimes) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "f", "x");
    const auto text = FormatFileTime(dir / "f");
    ASSERT_TRUE(text);
    // "YYYY-MM-DD, hh:mm:ss": digits everywhere but the fixed separators.
    const std::string shape = "dddd-dd-dd, dd:dd:dd";
    ASSERT_EQ(text->size(), shape.size()) << *text;
    for (size_t i = 0; i < shape.size(); ++i) {
        EXPECT_EQ(shape[i] == 'd' ? bool(std::isdigit(static_cast<unsigned char>((*text)[i]))) : (*text)[i] == shape[i], true) << *text;
    }
    EXPECT_FALSE(FormatFileTime(dir / "missing"));
}

TEST(TextCodecTest, Utf8ToUtf16) {
    EXPECT_EQ(Utf8ToUtf16("a\xC3\xA9\xE4\xB8\xAD"), u"a\u00E9\u4E2D");
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x8E\xAC"), u"\U0001F3AC");
    // A stray byte gives one replacement character. The cut-off three-byte sequence at the end
    // gives one for each of its two bytes.
    EXPECT_EQ(Utf8ToUtf16("x\xFFy\xE4\xB8"), u"x\uFFFDy\uFFFD\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");  // over-long form
}

}  // namespace
}  // namespace vidmill
