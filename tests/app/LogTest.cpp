#include "app/Log.h"
#include "app/ProgramFolder.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace vidmill {
namespace {

using test::ReadFileBytes;
using test::TempDir;

std::string Utf16(const std::string& ascii) {
    std::string bytes;
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(LogTest, CreatesWithByteOrderMarkAndAppends) {
    TempDir dir;
    SetProgramFolder(dir.path());
    EXPECT_EQ(ProgramFolder(), dir.folder());
    EXPECT_EQ(WriteLog("save_config!\n"), 13);
    EXPECT_EQ(WriteLog("%s %d\n", "n", 5), 4);
    EXPECT_EQ(ReadFileBytes(dir / "log.txt"), "\xFF\xFE" + Utf16("save_config!\nn 5\n"));

    // Non-ASCII text is stored as UTF-16 code units.
    EXPECT_EQ(WriteLog("\xE4\xB8\xAD"), 1);
    EXPECT_EQ(ReadFileBytes(dir / "log.txt").substr(2 + 2 * 17), std::string("\x2D\x4E", 2));

    SetProgramFolder(dir / "missing");
    EXPECT_EQ(WriteLog("lost\n"), 0);
    SetProgramFolder({});
}

}  // namespace
}  // namespace vidmill
