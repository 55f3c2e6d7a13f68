// Directories and files through the file service: creating, removing,
// renaming, sizes and directory lookups.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "SharedFileUtils.h"

namespace ge {
namespace {

using test::SharedFileUtilsTest;
using test::TempFolder;

// Runs the file service's directory and file operations in temporary folders and checks the result
// on disk as well as the returned value. This helper asks the system directly, so the service's
// answers are not tested against themselves. Some checks build on earlier ones in the same test,
// so their order matters. Lookups by relative name use search paths and a cache, which has to be
// purged before a change on disk is sure to be seen.
bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

using FileSystemTest = SharedFileUtilsTest;

TEST_F(FileSystemTest, CreateDirectory) {
    TempFolder tmp;
    tmp.write("file", "x");
    ASSERT_EQ(::mkdir((tmp / "x").c_str(), 0700), 0);

    struct Case {
        const char* what;
        std::string path;
        bool answer;
        std::string madeDirectory;  // must exist afterwards when non-empty
    };
    const Case cases[] = {
        {"nested under an existing folder", tmp / "x/y/z", true, tmp / "x/y/z"},
        {"already there", tmp / "x/y/z", true, tmp / "x/y/z"},
        {"trailing slash", tmp / "t/u/", true, tmp / "t/u"},
        {"a file in the way", tmp / "file/sub", false, ""},
        {"the path is a file", tmp / "file", false, ""},
        {"a backslash belongs to the name", tmp / "a\\b/c", true, tmp / "a\\b/c"},
        {"empty path", "", false, ""},
    };
    // The cases share one folder and run in order: "already there" is true only because the case
    // before it made the directory.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(files->createDirectory(c.path), c.answer);
        if (!c.madeDirectory.empty()) {
            EXPECT_TRUE(isDirectory(c.madeDirectory));
        }
    }
    // Top-level names only. The refused cases left nothing behind, and "a\\b" is one entry and not
    // a folder "a" holding "b".
    EXPECT_EQ(tmp.list(), (std::vector<std::string>{"a\\b", "file", "t", "x"}));
    EXPECT_EQ(tmp.read("file"), "x");
}

TEST_F(FileSystemTest, RemoveDirectoryNeedsTheSlashAndDoesNotFollowLinks) {
    TempFolder tmp;
    tmp.write("tree/a.txt", "a");
    tmp.write("tree/sub/deeper/b.txt", "b");
    tmp.write("outside/keep.txt", "keep");
    // The link sits inside the tree and leads out of it, so a removal that followed it would
    // delete keep.txt.
    ASSERT_EQ(::symlink((tmp / "outside").c_str(), (tmp / "tree/sub/link").c_str()), 0);

    // Without the trailing slash the call is refused before anything is deleted, as the deepest
    // folder shows.
    EXPECT_FALSE(files->removeDirectory(tmp / "tree"));
    EXPECT_TRUE(isDirectory(tmp / "tree/sub/deeper"));

    EXPECT_TRUE(files->removeDirectory(tmp / "tree/"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "tree"));
    EXPECT_EQ(tmp.read("outside/keep.txt"), "keep");

    // The tree is gone by now, and removing a missing directory counts as a failure.
    EXPECT_FALSE(files->removeDirectory(tmp / "tree/"));
}

TEST_F(FileSystemTest, RemoveAndRenameFiles) {
    TempFolder tmp;
    tmp.write("old", "content");
    EXPECT_TRUE(files->renameFile(tmp.path(), "old", "new"));
    EXPECT_EQ(tmp.list(), std::vector<std::string>{"new"});
    EXPECT_EQ(tmp.read("new"), "content");
    // The first rename used up "old", so there is no source left.
    EXPECT_FALSE(files->renameFile(tmp.path(), "old", "other"));

    EXPECT_TRUE(files->removeFile(tmp / "new"));
    EXPECT_FALSE(files->removeFile(tmp / "new"));
    EXPECT_TRUE(tmp.list().empty());
}

TEST_F(FileSystemTest, FileSizes) {
    bundle.write("five.bin", std::string("ab\0cd", 5));
    EXPECT_EQ(files->getFileSize("five.bin"), 5);
    EXPECT_EQ(files->getFileSize(bundle / "five.bin"), 5);
    // A missing file gives 0 by relative name but -1 by absolute path. A 0 can therefore mean
    // either an empty file or a relative name that was not found.
    EXPECT_EQ(files->getFileSize("missing.bin"), 0);
    EXPECT_EQ(files->getFileSize(bundle / "missing.bin"), -1);
}

TEST_F(FileSystemTest, DirectoryLookups) {
    TempFolder root;
    ASSERT_TRUE(files->createDirectory(root / "maps/hd"));
    root.write("plain.txt", "x");
    files->setSearchPaths({root.path()});
    files->setSearchResolutionsOrder({"hd"});

    EXPECT_TRUE(files->isDirectoryExist(root / "maps"));
    EXPECT_FALSE(files->isDirectoryExist(root / "plain.txt"));
    EXPECT_FALSE(files->isDirectoryExist(root / "none"));

    // Relative: search path + path + resolution directory, first one found.
    EXPECT_TRUE(files->isDirectoryExist("maps/"));
    EXPECT_FALSE(files->isDirectoryExist("none/"));

    // The answer is cached: the directory found stays the one tested.
    ASSERT_EQ(::rmdir((root / "maps/hd").c_str()), 0);
    // False although "maps" itself still exists, because the remembered path ends in the removed
    // "hd".
    EXPECT_FALSE(files->isDirectoryExist("maps/"));
    files->purgeCachedEntries();
    // The new search no longer finds "hd" and settles for "maps/" without a resolution directory.
    EXPECT_TRUE(files->isDirectoryExist("maps/"));
}

}  // namespace
}  // namespace ge
