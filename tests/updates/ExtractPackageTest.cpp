#include "PackageExtract.h"

#include "TempDir.h"
#include "TestArchive.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vidmill {
namespace {

using test::ArchiveFormat;
using test::ArchiveItem;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteArchive;
using test::WriteFileBytes;

class ExtractPackageTest : public ::testing::TestWithParam<ArchiveFormat> {
protected:
    std::filesystem::path Package(const std::vector<ArchiveItem>& items) {
        const std::filesystem::path file = packages / "update.mar";
        WriteArchive(file, GetParam(), items);
        return file;
    }

    TempDir packages;
    TempDir program;
};

TEST_P(ExtractPackageTest, UnpacksIntoTheProgramFolderReplacingFiles) {
    WriteFileBytes(program / "vidmill", "old program");
    WriteFileBytes(program / "keep.txt", "untouched");
    std::filesystem::create_directory(program / "lang");
    std::string error;
    ASSERT_TRUE(ExtractPackage(Package({{"vidmill", "new program"},
                                        {"lang/", "", ArchiveItem::kFolder},
                                        {"lang/english.xml", "<langfile/>"},
                                        {"lang/日本語.xml", "<langfile/>"},
                                        {"profiles/new/menu.xml", "<menu/>"},
                                        {"lib/libx.so", "../lib/libx.so.1", ArchiveItem::kSymlink},
                                        {"lib/libx.so.1", "library"},
                                        {"updater-newer.ex1", "updater"}}),
                               program.path(), error))
        << error;
    EXPECT_EQ(ReadFileBytes(program / "vidmill"), "new program");
    EXPECT_EQ(ReadFileBytes(program / "keep.txt"), "untouched");
    EXPECT_EQ(ReadFileBytes(program / "lang" / "english.xml"), "<langfile/>");
    EXPECT_EQ(ReadFileBytes(program / "lang" / "日本語.xml"), "<langfile/>");
    EXPECT_EQ(ReadFileBytes(program / "profiles" / "new" / "menu.xml"), "<menu/>");
    EXPECT_EQ(ReadFileBytes(program / "lib" / "libx.so"), "library");
    EXPECT_EQ(ReadFileBytes(program / "updater-newer.ex1"), "updater");
}

TEST_P(ExtractPackageTest, RefusesEntriesThatLeaveTheProgramFolder) {
    const std::vector<std::vector<ArchiveItem>> packagesToRefuse = {
        {{"ok.txt", "x"}, {"../escape.txt", "x"}},
        {{"ok.txt", "x"}, {"sub/../../escape.txt", "x"}},
        {{"ok.txt", "x"}, {"sub/../ok2.txt", "x"}},  // entry names may not step up at all
        {{"ok.txt", "x"}, {"/tmp/escape.txt", "x"}},
        {{"ok.txt", "x"}, {"link", "/etc", ArchiveItem::kSymlink}},
        {{"ok.txt", "x"}, {"lib/link", "../../etc", ArchiveItem::kSymlink}},
        {{"ok.txt", "x"}, {"hard", "../outside", ArchiveItem::kHardlink}},
    };
    for (const auto& items : packagesToRefuse) {
        if (GetParam() == ArchiveFormat::kZip && items[1].kind == ArchiveItem::kHardlink) {
            continue;  // zip has no hard links
        }
        SCOPED_TRACE(items[1].name);
        std::string error;
        EXPECT_FALSE(ExtractPackage(Package(items), program.path(), error));
        EXPECT_NE(error.find(items[1].name), std::string::npos) << error;
        // Nothing of a refused package is written.
        EXPECT_TRUE(std::filesystem::is_empty(program.path()));
        EXPECT_FALSE(std::filesystem::exists(packages.path().parent_path() / "escape.txt"));
    }
}

TEST_P(ExtractPackageTest, DamagedOrMissingPackagesFail) {
    std::string error;
    EXPECT_FALSE(ExtractPackage(packages / "none.mar", program.path(), error));
    EXPECT_FALSE(error.empty());
    const std::filesystem::path file = Package({{"a.txt", std::string(5000, 'a')}});
    std::string bytes = ReadFileBytes(file);
    WriteFileBytes(file, bytes.substr(0, bytes.size() / 2));
    error.clear();
    EXPECT_FALSE(ExtractPackage(file, program.path(), error));
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, ExtractPackageTest, ::testing::Values(ArchiveFormat::kZip, ArchiveFormat::kTarGz),
                         [](const auto& format) { return test::FormatName(format.param); });

}  // namespace
}  // namespace vidmill
