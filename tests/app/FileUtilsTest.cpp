/*
 * Checks the file helpers against real files and folders, and the desktop shell functions against
 * a fake. The file tests build what they need in a TempDir, and several steps depend on what an
 * earlier call left on disk, so their order matters. The shell test installs a pointer to a local
 * object and takes it out again before that object ends.
 */
#include "app/DesktopShell.h"
#include "app/FileUtils.h"

#include "TempDir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vidmill {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFileBytes;

TEST(FileUtilsTest, FileExistsIsFalseOnlyForMissingPaths) {
    TempDir dir;
    WriteFileBytes(dir / "f", "x");
    EXPECT_TRUE(FileExists(dir / "f"));
    EXPECT_TRUE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir / "missing"));
    EXPECT_FALSE(FileExists(dir / "missing" / "deeper"));
    // A path below a regular file counts as missing, not as an error.
    EXPECT_FALSE(FileExists(dir / "f" / "under-a-file"));
}

TEST(FileUtilsTest, CollectFilesWalksFoldersAndSkipsHiddenFiles) {
    TempDir dir;
    fs::create_directories(dir / "a" / "b");
    fs::create_directories(dir / ".hidden");
    WriteFileBytes(dir / "top.avi", "");
    WriteFileBytes(dir / ".dotfile", "");
    WriteFileBytes(dir / "a" / "one.mp4", "");
    WriteFileBytes(dir / "a" / "b" / "two.mkv", "");
    WriteFileBytes(dir / ".hidden" / "three.avi", "");
    // The link points back to the top folder; following it would find the same files again and
    // break the count of 4.
    fs::create_directory_symlink(dir.path(), dir / "a" / "loop");

    std::vector<std::string> files{"already"};
    // The result counts only the files added, after the entry already present. The doubled slash
    // must not show up in the collected paths, which are compared in full below.
    EXPECT_EQ(CollectFiles(dir.folder() + "//", files), 4);
    ASSERT_EQ(files.size(), 5u);
    // Sorting makes the comparison independent of the order of the walk; the first entry stays in
    // place. A hidden folder is still searched, only the hidden file is left out.
    std::sort(files.begin() + 1, files.end());
    EXPECT_EQ(files[1], (dir / ".hidden" / "three.avi").string());
    EXPECT_EQ(files[2], (dir / "a" / "b" / "two.mkv").string());
    EXPECT_EQ(files[3], (dir / "a" / "one.mp4").string());
    EXPECT_EQ(files[4], (dir / "top.avi").string());

    // An empty path or one of slashes alone gives -1, a missing folder -2, and neither touches the
    // list.
    EXPECT_EQ(CollectFiles("", files), -1);
    EXPECT_EQ(CollectFiles("///", files), -1);
    EXPECT_EQ(CollectFiles(dir / "missing", files), -2);
    EXPECT_EQ(files.size(), 5u);
}

TEST(FileUtilsTest, CreateDirectoryPath) {
    TempDir dir;
    EXPECT_FALSE(CreateDirectoryPath("relative", false));
    EXPECT_FALSE(fs::exists("relative"));

    const std::string deep = (dir / "x" / "y" / "z").string();
    EXPECT_TRUE(CreateDirectoryPath(deep, false));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_FALSE(CreateDirectoryPath(deep, false));  // exists already
    // Strict mode fails on the first ancestor that cannot be created (it exists).
    EXPECT_FALSE(CreateDirectoryPath((dir / "x" / "new").string(), true));
    EXPECT_FALSE(fs::exists(dir / "x" / "new"));
    // The same path succeeds without strict mode, so the failure above came from the existing
    // ancestors and not from the path itself.
    EXPECT_TRUE(CreateDirectoryPath((dir / "x" / "new").string(), false));
}

TEST(FileUtilsTest, MakeUniqueFileNameCountsBeforeTheExtension) {
    TempDir dir;
    const std::string movie = (dir / "movie.avi").string();
    EXPECT_EQ(MakeUniqueFileName(movie), movie);
    // The first call created the file it named, so the same request now finds the name taken and
    // moves on to (1).
    EXPECT_EQ(MakeUniqueFileName(movie), (dir / "movie (1).avi").string());
    fs::create_directory(dir / "movie (2).avi");  // a folder takes the name too
    EXPECT_EQ(MakeUniqueFileName(movie), (dir / "movie (3).avi").string());
    // The returned name is already reserved on disk by an empty file.
    EXPECT_EQ(fs::file_size(dir / "movie (3).avi"), 0u);

    // The dot in the folder's name must not be taken for the start of an extension: the number
    // goes at the very end.
    fs::create_directory(dir / "dir.d");
    const std::string bare = (dir / "dir.d" / "movie").string();
    EXPECT_EQ(MakeUniqueFileName(bare), bare);
    EXPECT_EQ(MakeUniqueFileName(bare), bare + " (1)");

    EXPECT_EQ(MakeUniqueFileName((dir / "missing" / "a.avi").string()), "");
}

TEST(FileUtilsTest, MakeUniqueFileNameStopsWhenANameCannotBeChecked) {
    // Each of these once made the search go on for ever: any answer but
    // "taken" or "free" ends it, with the reason.
    TempDir dir;
    const std::string longest(255, 'x');  // the longest name the file system takes
    {
        // 251 + 4 characters make exactly 255, so this name can exist, but adding " (1)" makes 259
        // and the next candidate cannot even be looked up.
        std::ofstream(dir / (longest.substr(0, 251) + ".avi")) << "";
    }
    fs::create_directory(dir / "locked");
    // Without any rights on the folder, a lookup inside it fails with permission denied instead of
    // "not found".
    fs::permissions(dir / "locked", fs::perms::none);
    struct Case {
        const char* label;
        std::string path;
        std::errc reason;
    };
    const Case cases[] = {
        {"name too long", (dir / (std::string(300, 'n') + ".avi")).string(), std::errc::filename_too_long},
        {"taken and its (1) form too long", (dir / (longest.substr(0, 251) + ".avi")).string(),
         std::errc::filename_too_long},
        {"folder that cannot be entered", (dir / "locked" / "a.avi").string(), std::errc::permission_denied},
    };
    for (const Case& c : cases) {
        if (c.reason == std::errc::permission_denied && ::geteuid() == 0) {
            continue;  // permissions do not hold for the superuser
        }
        std::error_code error;
        EXPECT_EQ(MakeUniqueFileName(c.path, &error), "") << c.label;
        EXPECT_EQ(error, std::make_error_code(c.reason)) << c.label << ": " << error.message();
    }
    // A recursive delete has to read the folder, so its rights return before dir goes out of
    // scope. The loop uses EXPECT, so a failed case still reaches this line.
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST(FileUtilsTest, TempFilesAndSilentDeletion) {
    const std::string first = MakeTempFile();
    const std::string second = MakeTempFile();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    const std::string name = fs::path(first).filename().string();
    // Prefix and suffix take 7 characters, so a longer name has at least one digit between them.
    // This is an ASSERT because the next check relies on that shape.
    ASSERT_TRUE(name.starts_with("sqv") && name.ends_with(".tmp") && name.size() > 7) << name;
    // The first character that is no upper-case hex digit must be the dot of ".tmp": in
    // "sqv1A.tmp" it is at 5, which is 9 - 4.
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 3), name.size() - 4) << name;
    EXPECT_EQ(fs::file_size(first), 0u);
    EXPECT_EQ(DeletePathSilently(first), 0);
    EXPECT_EQ(DeletePathSilently(second), 0);
    EXPECT_FALSE(fs::exists(first));

    TempDir dir;
    fs::create_directories(dir / "tree" / "sub");
    WriteFileBytes(dir / "tree" / "sub" / "f", "x");
    EXPECT_EQ(DeletePathSilently((dir / "tree").string() + "/"), 0);
    EXPECT_FALSE(fs::exists(dir / "tree"));
    // Deleting what is already gone counts as success.
    EXPECT_EQ(DeletePathSilently((dir / "tree").string()), 0);
}

TEST(DesktopShellTest, ForwardsToTheInstalledShellOnly) {
    struct FakeShell : IDesktopShell {
        std::string opened;
        int shutdowns = 0;
        bool OpenFolderAndSelect(const std::string& path) override {
            opened = path;
            return true;
        }
        int ShutdownComputer() override {
            ++shutdowns;
            return 0;
        }
    } fake;
    // With no shell installed the calls report failure themselves; the shutdown count of 1 at the
    // end confirms that only the later call reached the fake.
    EXPECT_FALSE(OpenFolderAndSelect("/x"));
    EXPECT_EQ(ShutdownComputer(), -1);
    SetDesktopShell(&fake);
    EXPECT_TRUE(OpenFolderAndSelect("/x/y.avi"));
    EXPECT_EQ(ShutdownComputer(), 0);
    // Taken out before fake goes out of scope, so that no pointer to a dead object stays installed
    // for later tests.
    SetDesktopShell(nullptr);
    EXPECT_EQ(fake.opened, "/x/y.avi");
    EXPECT_EQ(fake.shutdowns, 1);
}

}  // namespace
}  // namespace vidmill
