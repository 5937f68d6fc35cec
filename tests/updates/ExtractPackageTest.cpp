/*
 * Checks the unpacking of an update package into a program folder, once for zip and once for
 * tar.gz. A test describes an archive as a list of items, Package writes it in the format under
 * test, and ExtractPackage unpacks it into another temporary folder. Besides good, damaged and
 * oversized packages, the cases cover entries and links that would reach outside the folder. A
 * package refused for such an entry must leave the folder as it was, which ExpectRefused verifies
 * by comparing listings from before and after.
 */
#include "PackageExtract.h"

#include "TempDir.h"
#include "TestArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vidmill {
namespace {

using test::ArchiveFormat;
using test::ArchiveItem;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteArchive;
using test::WriteFileBytes;

// A package that must be refused, and the entry its error names.
struct RefusedPackage {
    std::vector<ArchiveItem> items;
    std::string refused;
};

class ExtractPackageTest : public ::testing::TestWithParam<ArchiveFormat> {
protected:
    // Each call writes to the same update.mar, so a package can be used only until the next call.
    std::filesystem::path Package(const std::vector<ArchiveItem>& items) {
        const std::filesystem::path file = packages / "update.mar";
        WriteArchive(file, GetParam(), items);
        return file;
    }
    // The paths in the program folder, links not followed.
    std::set<std::string> ProgramFiles() const {
        std::set<std::string> files;
        // The iterator does not enter linked folders. That matters where d/e points to "..", since
        // following it would lead back to the top again and again.
        for (const auto& item : std::filesystem::recursive_directory_iterator(program.path())) {
            files.insert(item.path().lexically_relative(program.path()).string());
        }
        return files;
    }
    void ExpectRefused(const std::vector<RefusedPackage>& cases) {
        for (const RefusedPackage& c : cases) {
            const bool hardlinks = std::any_of(c.items.begin(), c.items.end(), [](const ArchiveItem& item) {
                return item.kind == ArchiveItem::kHardlink;
            });
            if (GetParam() == ArchiveFormat::kZip && hardlinks) {
                continue;  // zip has no hard links
            }
            SCOPED_TRACE(c.refused);
            // The cases put a harmless ok.txt first, so an extraction that writes entry by entry
            // and stops at the bad one would show up as a new file in the second listing.
            const std::set<std::string> before = ProgramFiles();
            std::string error;
            EXPECT_FALSE(ExtractPackage(Package(c.items), program.path(), error));
            // rfind with position 0 is a prefix test: the error has to begin with the entry's name
            // and a colon, as in "../escape.txt:".
            EXPECT_EQ(error.rfind(c.refused + ":", 0), 0u) << error;
            // Nothing of a refused package is written.
            EXPECT_EQ(ProgramFiles(), before);
            EXPECT_FALSE(std::filesystem::exists(packages.path().parent_path() / "escape.txt"));
        }
    }

    // Kept apart from the program folder, so that the archive itself does not show in its listing.
    TempDir packages;
    TempDir program;
};

TEST_P(ExtractPackageTest, UnpacksIntoTheProgramFolderReplacingFiles) {
    WriteFileBytes(program / "vidmill", "old program");
    WriteFileBytes(program / "keep.txt", "untouched");
    std::filesystem::create_directory(program / "lang");
    std::string error;
    // profiles/new has no folder entry, so its parents must be made on the way. lib/libx.so comes
    // before its target, and ../lib/libx.so.1 is read from lib: up one level and back in gives
    // lib/libx.so.1, still inside.
    ASSERT_TRUE(ExtractPackage(Package({{"vidmill", "new program"},
                                        {"lang/", "", ArchiveItem::kFolder},
                                        {"lang/english.xml", "<langfile/>"},
                                        {"lang/日本語.xml", "<langfile/>"},
                                        {"profiles/new/menu.xml", "<menu/>"},
                                        {"lib/libx.so", "../lib/libx.so.1", ArchiveItem::kSymlink},
                                        {"lib/libx.so.1", "library"},
                                        // A link may point at another link.
                                        {"lib/liby.so", "liby.so.1", ArchiveItem::kSymlink},
                                        {"lib/liby.so.1", "liby.so.1.2", ArchiveItem::kSymlink},
                                        {"lib/liby.so.1.2", "library y"},
                                        {"updater-newer.ex1", "updater"}}),
                               program.path(), error))
        << error;
    EXPECT_EQ(ReadFileBytes(program / "vidmill"), "new program");
    EXPECT_EQ(ReadFileBytes(program / "keep.txt"), "untouched");
    EXPECT_EQ(ReadFileBytes(program / "lang" / "english.xml"), "<langfile/>");
    EXPECT_EQ(ReadFileBytes(program / "lang" / "日本語.xml"), "<langfile/>");
    EXPECT_EQ(ReadFileBytes(program / "profiles" / "new" / "menu.xml"), "<menu/>");
    EXPECT_EQ(ReadFileBytes(program / "lib" / "libx.so"), "library");
    EXPECT_EQ(ReadFileBytes(program / "lib" / "liby.so"), "library y");
    EXPECT_EQ(ReadFileBytes(program / "updater-newer.ex1"), "updater");
}

TEST_P(ExtractPackageTest, RefusesEntriesThatLeaveTheProgramFolder) {
    // Link targets count from the link's own folder: lib/link with ../../etc gives ../etc, which
    // is outside. In the last case a/b/l with ../x gives a/x, which is inside, but top would carry
    // the same target at the top level, where it leaves the folder. The error therefore has to
    // name top, not a/b/l.
    ExpectRefused({
        {{{"ok.txt", "x"}, {"../escape.txt", "x"}}, "../escape.txt"},
        {{{"ok.txt", "x"}, {"sub/../../escape.txt", "x"}}, "sub/../../escape.txt"},
        {{{"ok.txt", "x"}, {"sub/../ok2.txt", "x"}}, "sub/../ok2.txt"},  // entry names may not step up at all
        {{{"ok.txt", "x"}, {"/tmp/escape.txt", "x"}}, "/tmp/escape.txt"},
        {{{"ok.txt", "x"}, {"link", "/etc", ArchiveItem::kSymlink}}, "link"},
        {{{"ok.txt", "x"}, {"lib/link", "../../etc", ArchiveItem::kSymlink}}, "lib/link"},
        {{{"ok.txt", "x"}, {"hard", "../outside", ArchiveItem::kHardlink}}, "hard"},
        // "d/e/.." reads as "d", but d/e is a link to the program folder, so d/f is its parent.
        {{{"ok.txt", "x"}, {"d/e", "..", ArchiveItem::kSymlink}, {"d/f", "e/..", ArchiveItem::kSymlink}}, "d/f"},
        // Files are not written through links, whichever comes first.
        {{{"ok.txt", "x"},
          {"sub/", "", ArchiveItem::kFolder},
          {"lnk", "sub", ArchiveItem::kSymlink},
          {"lnk/file.txt", "x"}},
         "lnk/file.txt"},
        {{{"ok.txt", "x"}, {"lnk/file.txt", "x"}, {"lnk", "sub", ArchiveItem::kSymlink}}, "lnk/file.txt"},
        // A hard link to a link is a link in another folder: here "../x" from the top.
        {{{"ok.txt", "x"}, {"a/b/l", "../x", ArchiveItem::kSymlink}, {"top", "a/b/l", ArchiveItem::kHardlink}}, "top"},
    });
}

TEST_P(ExtractPackageTest, RefusesPathsThroughLinksAlreadyInTheFolder) {
    // Left by an earlier update: d/e is the program folder itself.
    std::filesystem::create_directory(program / "d");
    std::filesystem::create_directory_symlink("..", program / "d" / "e");
    // Taken as text, e/.. from d is just d, so only a look at the disk shows the link.
    // d/e/file.txt would land inside the folder, as file.txt at the top, and is refused all the
    // same, because it would be written through a link.
    ExpectRefused({
        {{{"ok.txt", "x"}, {"d/f", "e/..", ArchiveItem::kSymlink}}, "d/f"},
        {{{"ok.txt", "x"}, {"d/e/file.txt", "x"}}, "d/e/file.txt"},
    });
}

TEST_P(ExtractPackageTest, DamagedOrMissingPackagesFail) {
    std::string error;
    EXPECT_FALSE(ExtractPackage(packages / "none.mar", program.path(), error));
    EXPECT_FALSE(error.empty());
    const std::filesystem::path file = Package({{"a.txt", std::string(5000, 'a')}});
    std::string bytes = ReadFileBytes(file);
    WriteFileBytes(file, bytes.substr(0, bytes.size() / 2));
    // Emptied so that the check below sees the message of the second call, not the first one's.
    error.clear();
    EXPECT_FALSE(ExtractPackage(file, program.path(), error));
    EXPECT_FALSE(error.empty());
}

TEST_P(ExtractPackageTest, ModesComeOutAsAProgramNeedsThem) {
    struct Case {
        ArchiveItem item;
        std::filesystem::perms mode;
    };
    using std::filesystem::perms;
    // Files come out as 0755 when the owner may execute them and as 0644 otherwise; folders come
    // out as 0755. For example, 04646 has the owner digit 6, without execute, and gives 0644,
    // while 0700 is widened to 0755. Setuid, setgid and sticky bits are dropped.
    const Case cases[] = {
        {{"setuid", "x", ArchiveItem::kFile, 04755}, static_cast<perms>(0755)},
        {{"setgid-open", "x", ArchiveItem::kFile, 02777}, static_cast<perms>(0755)},
        {{"owner-exec", "x", ArchiveItem::kFile, 0700}, static_cast<perms>(0755)},
        {{"world-writable", "x", ArchiveItem::kFile, 0666}, static_cast<perms>(0644)},
        {{"setuid-not-exec", "x", ArchiveItem::kFile, 04646}, static_cast<perms>(0644)},
        {{"owner-only", "x", ArchiveItem::kFile, 0600}, static_cast<perms>(0644)},
        {{"sticky-open/", "", ArchiveItem::kFolder, 01777}, static_cast<perms>(0755)},
        {{"setgid-folder/", "", ArchiveItem::kFolder, 02775}, static_cast<perms>(0755)},
    };
    std::vector<ArchiveItem> items;
    for (const Case& c : cases) {
        items.push_back(c.item);
    }
    std::string error;
    ASSERT_TRUE(ExtractPackage(Package(items), program.path(), error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.name);
        // The mask covers the special bits too, so a setuid bit left on 0755 would read 04755 and
        // fail.
        const auto mode = std::filesystem::status(program / c.item.name).permissions() & perms::mask;
        EXPECT_EQ(static_cast<unsigned>(mode), static_cast<unsigned>(c.mode));
    }
}

TEST_P(ExtractPackageTest, RefusesPackagesBeyondTheLimits) {
    // Four entries and 65536 bytes. half is 32768, so two halves fit exactly, and one more byte,
    // 65537, is too much. Folders and empty files count as entries: a, b, c/ and c/d make four,
    // and the empty e is the fifth.
    const ExtractLimits limits{4, 64 * 1024};
    const std::string half(limits.bytes / 2, 'a');
    struct Case {
        const char* name;
        std::vector<ArchiveItem> items;
        bool refused;
    };
    const Case cases[] = {
        {"as many entries as allowed", {{"a", "x"}, {"b", "x"}, {"c/", "", ArchiveItem::kFolder}, {"c/d", "x"}}, false},
        {"one entry more", {{"a", "x"}, {"b", "x"}, {"c/", "", ArchiveItem::kFolder}, {"c/d", "x"}, {"e", ""}}, true},
        {"as many bytes as allowed", {{"a", half}, {"b", half}}, false},
        {"one byte more", {{"a", half}, {"b", half + "b"}}, true},
        // A small archive that unpacks far beyond the limit.
        {"a bomb", {{"zeros", std::string(64 * limits.bytes, '\0')}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for every case, so that files of an accepted package do not spoil the
        // emptiness check of a later one.
        TempDir target;
        const std::filesystem::path file = Package(c.items);
        std::string error;
        EXPECT_EQ(ExtractPackage(file, target.path(), error, {}, {}, limits), !c.refused) << error;
        if (c.refused) {
            EXPECT_NE(error.find("the package "), std::string::npos) << error;
            EXPECT_TRUE(std::filesystem::is_empty(target.path()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ExtractPackageTest, ::testing::Values(ArchiveFormat::kZip, ArchiveFormat::kTarGz),
                         [](const auto& format) { return test::FormatName(format.param); });

}  // namespace
}  // namespace vidmill
