/*
 * Exercises the INI reader and writer in fresh temporary folders, comparing looked-up values and
 * the exact bytes on disk. One test builds a file through writes alone; the other starts from
 * hand-written text, reads it leniently and then edits it.
 */
#include "app/IniFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace vidmill {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

TEST(IniFileTest, WritesCreateTheFileAndKeepOtherLines) {
    TempDir dir;
    IniFile ini(dir / "Vidmill.ini");
    EXPECT_EQ(ini.GetString("OutputDir", "0", "none"), "none");
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(ini.WriteString("OutputDir", std::to_string(i), i < 2 ? "/videos/" + std::to_string(i) : ""));
    }
    ASSERT_TRUE(ini.WriteString("Other", "x", "1"));
    // Section names match in any case, so this replaces key 0 where it stands and the header keeps
    // its first spelling.
    ASSERT_TRUE(ini.WriteString("outputdir", "0", "/new"));
    EXPECT_EQ(ReadFileBytes(dir / "Vidmill.ini"),
              "[OutputDir]\r\n0=/new\r\n1=/videos/1\r\n2=\r\n3=\r\n4=\r\n5=\r\n6=\r\n7=\r\n8=\r\n9=\r\n"
              "[Other]\r\nx=1\r\n");
    EXPECT_EQ(ini.GetString("OUTPUTDIR", "1"), "/videos/1");
    // An empty stored value counts as present, so the fallback is not used.
    EXPECT_EQ(ini.GetString("OutputDir", "2", "fallback"), "");
    EXPECT_EQ(ini.GetKeys("OutputDir").size(), 10u);
}

TEST(IniFileTest, ReadsHandWrittenFiles) {
    TempDir dir;
    WriteFileBytes(dir / "update.ini",
                   "; comment\n[ Update ]\n Version = \"5.7.0.0\" \nSize=123abc\nNeg=-4\nbroken line\n\n"
                   "[Next]\nVersion=other\n");
    IniFile ini(dir / "update.ini");
    EXPECT_EQ(ini.GetString("update", "version"), "5.7.0.0");
    EXPECT_EQ(ini.GetInt("Update", "Size", -1), 123);
    // The key exists, so the default -1 does not apply; a negative number reads as 0.
    EXPECT_EQ(ini.GetInt("Update", "Neg", -1), 0);
    EXPECT_EQ(ini.GetInt("Update", "Missing", 7), 7);
    EXPECT_EQ(ini.GetString("Missing", "Version", "d"), "d");
    EXPECT_EQ(ini.GetKeys("Update"), (std::vector<std::string>{"Version", "Size", "Neg"}));

    ASSERT_TRUE(ini.WriteString("Update", "Added", "y"));
    ASSERT_TRUE(ini.DeleteKey("Update", "Neg"));
    ASSERT_TRUE(ini.DeleteSection("Next"));
    // Rewriting turns LF into CRLF but keeps comments, inner blanks and the line without "=". The
    // new key lands before the section's trailing blank line.
    EXPECT_EQ(ReadFileBytes(dir / "update.ini"),
              "; comment\r\n[ Update ]\r\n Version = \"5.7.0.0\" \r\nSize=123abc\r\nbroken line\r\nAdded=y\r\n\r\n");
}

}  // namespace
}  // namespace vidmill
