/*
 * Checks from a table that ParseIntPrefix reads a leading integer, clamps what an int cannot hold
 * and reports the characters used.
 */
#include "i18n/NumberText.h"

#include <gtest/gtest.h>

#include <climits>

namespace vidmill {
namespace {

TEST(NumberText, IntegerPrefixReadsLikeStrtolAndSaturates) {
    struct Case {
        const char* text;
        int base;
        int value;
        size_t used;
    };
    // The count includes white space and sign: "  42abc" uses 2 + 2 = 4. Without digits it is 0,
    // even after a sign.
    const Case cases[] = {
        {"  42abc", 10, 42, 4},
        {"-17", 10, -17, 3},
        {"+8", 10, 8, 2},
        {"abc", 10, 0, 0},
        {"-", 10, 0, 0},
        {"", 10, 0, 0},
        {"99999999999999999999", 10, INT_MAX, 20},
        {"-99999999999999999999", 10, INT_MIN, 21},
        {"2147483648", 10, INT_MAX, 10},
        {"-2147483648", 10, INT_MIN, 11},
        {"0x1F:2", 0, 31, 4},
        {"0X1f", 16, 31, 4},
        {"017", 0, 15, 3},
        {"017", 10, 17, 3},
        {"0xg", 0, 0, 1},  // "0", then a letter that is no hex digit
        {"-0x10", 0, -16, 5},
        {"\t\n\v\f\r 7", 10, 7, 7},
    };
    for (const Case& c : cases) {
        // No case expects 99, so a count left unwritten is noticed.
        size_t used = 99;
        EXPECT_EQ(ParseIntPrefix(c.text, c.base, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
}

}  // namespace
}  // namespace vidmill
