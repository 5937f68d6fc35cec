#include "app/Log.h"
#include "app/ProgramFolder.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vidmill {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// A log as an earlier version wrote it: UTF-16LE behind the byte-order mark FF FE.
std::string Utf16Log(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(LogTest, WritesUtf8AndAppends) {
    TempDir dir;
    SetProgramFolder(dir.path());
    EXPECT_EQ(ProgramFolder(), dir.folder());
    EXPECT_EQ(WriteLog("save_config!\n"), 13);
    EXPECT_EQ(WriteLog("%s %d\n", "n", 5), 4);
    EXPECT_EQ(WriteLog("\xE4\xB8\xAD\n"), 4);  // one Chinese character: three bytes
    EXPECT_EQ(ReadFileBytes(dir / "log.txt"), "save_config!\nn 5\n\xE4\xB8\xAD\n");

    SetProgramFolder(dir / "missing");
    EXPECT_EQ(WriteLog("lost\n"), 0);
    SetProgramFolder({});
}

// A line past 4095 bytes is cut before the character that does not fit whole.
TEST(LogTest, CutsALongLineBetweenCharacters) {
    TempDir dir;
    SetProgramFolder(dir.path());
    const std::string chinese = "\xE4\xB8\xAD";
    std::string text(4094, 'a');
    text += chinese;  // bytes 4095 to 4097: only its first byte would fit
    EXPECT_EQ(WriteLog("%s", text.c_str()), 4094);
    EXPECT_EQ(ReadFileBytes(dir / "log.txt"), std::string(4094, 'a'));
    SetProgramFolder({});
}

// A UTF-16 log of an earlier version is moved aside once, under a free name, and the
// new lines start a UTF-8 log; a UTF-8 log is appended to as it is.
TEST(LogTest, MovesAUtf16LogAsideOnce) {
    const struct {
        const char* name;
        bool takenBefore;  // log.utf16.txt exists already
        const char* aside;
    } cases[] = {
        {"free name", false, "log.utf16.txt"},
        {"name taken", true, "log.utf16.1.txt"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        SetProgramFolder(dir.path());
        WriteFileBytes(dir / "log.txt", Utf16Log("old run\n"));
        if (c.takenBefore) {
            WriteFileBytes(dir / "log.utf16.txt", Utf16Log("older run\n"));
        }
        EXPECT_EQ(WriteLog("new run\n"), 8) << c.name;
        EXPECT_EQ(WriteLog("more\n"), 5) << c.name;
        EXPECT_EQ(ReadFileBytes(dir / "log.txt"), "new run\nmore\n") << c.name;
        EXPECT_EQ(ReadFileBytes(dir / c.aside), Utf16Log("old run\n")) << c.name;
        if (c.takenBefore) {
            EXPECT_EQ(ReadFileBytes(dir / "log.utf16.txt"), Utf16Log("older run\n"));
        }
        EXPECT_FALSE(std::filesystem::exists(dir / (c.takenBefore ? "log.utf16.2.txt" : "log.utf16.1.txt")));
        SetProgramFolder({});
    }

    TempDir dir;
    SetProgramFolder(dir.path());
    WriteFileBytes(dir / "log.txt", "earlier\n");
    EXPECT_EQ(WriteLog("later\n"), 6);
    EXPECT_EQ(ReadFileBytes(dir / "log.txt"), "earlier\nlater\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "log.utf16.txt"));
    SetProgramFolder({});
}

}  // namespace
}  // namespace vidmill
