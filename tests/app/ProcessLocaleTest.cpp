/*
 * Checks that adopting the user's locale changes messages and dates but leaves numbers with a
 * decimal point, using German because it writes a comma there.
 */
#include "app/ProcessLocale.h"

#include "TestLocale.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace vidmill {
namespace {

using test::ScopedProcessLocale;
using test::TestLocale;

TEST(ProcessLocaleTest, InterfaceFollowsTheUserAndNumbersKeepThePoint) {
    TestLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok()) << "localedef or the locale sources are missing";
    ScopedProcessLocale restore("C");
    // Copied, because the later setenv may invalidate the pointer from getenv.
    std::optional<std::string> old_lc_all;
    if (const char* value = std::getenv("LC_ALL")) {
        old_lc_all = value;
    }
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    AdoptUserLocale();
    EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "de_DE.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "de_DE.UTF-8");
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    // strtod follows the numeric locale: under German rules it would stop at the point and give 1.
    EXPECT_EQ(std::strtod("1.7777", nullptr), 1.7777);
    if (old_lc_all) {
        setenv("LC_ALL", old_lc_all->c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

}  // namespace
}  // namespace vidmill
