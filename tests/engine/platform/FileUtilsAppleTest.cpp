// The platform file service: the resource folder as bundle, the writable
// directory, and the lookup dictionary read from a property list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "SharedFileUtils.h"
#include "files/LinuxPaths.h"

namespace ge {
namespace {

using test::SharedFileUtilsTest;
using test::TempFolder;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // A null value unsets the variable for the scope, so a table row can ask for "not set" with
    // nullptr.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // Copied into a string, because the pointer from getenv may no longer hold the old value
        // once setenv or unsetenv has run.
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (_old) {
            ::setenv(_name, _old->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }

private:
    // Used again in the destructor, so the name must outlive this object; the tests pass string
    // literals.
    const char* _name;
    // Empty when the variable was not set before, which is kept apart from a variable set to an
    // empty string.
    std::optional<std::string> _old;
};

using BundleTest = SharedFileUtilsTest;

TEST_F(BundleTest, RelativeNamesAreLookedUpInTheBundle) {
    bundle.write("top.txt", "t");
    bundle.write("sub/inner.txt", "i");
    bundle.write("sub/hd/inner.txt", "hd");
    TempFolder extra;
    extra.write("sub/inner.txt", "extra");

    EXPECT_EQ(files->getSearchPaths(), std::vector<std::string>{""});

    struct Case {
        const char* what;
        std::vector<std::string> searchPaths;
        std::vector<std::string> resolutions;
        std::string name;
        std::string expected;
    };
    // The resolution directory goes between a name's directory and its last part: with "hd",
    // sub/inner.txt becomes sub/hd/inner.txt. A miss is written by repeating the name as the
    // expected result.
    const Case cases[] = {
        {"top directory", {}, {}, "top.txt", bundle / "top.txt"},
        {"bundle subdirectory", {}, {}, "sub/inner.txt", bundle / "sub/inner.txt"},
        {"resolution directory in the bundle", {}, {"hd"}, "sub/inner.txt", bundle / "sub/hd/inner.txt"},
        {"absolute search path first", {extra.path()}, {}, "sub/inner.txt", extra / "sub/inner.txt"},
        {"bundle after an absolute search path", {extra.path()}, {}, "top.txt", bundle / "top.txt"},
        {"missing", {}, {}, "sub/none.txt", "sub/none.txt"},
        {"a directory part alone is no resource", {}, {}, "sub/", "sub/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty list puts the defaults back, and both setters drop the cached paths. Three rows
        // ask for sub/inner.txt and expect three different files, so a path kept from the row
        // before would be wrong.
        files->setSearchPaths(c.searchPaths);
        files->setSearchResolutionsOrder(c.resolutions);
        EXPECT_EQ(files->fullPathForFilename(c.name), c.expected);
        // A name that is found comes back as a full path, so an unchanged name marks a miss.
        // "sub/" is a directory on disk and must still count as missing.
        EXPECT_EQ(files->isFileExist(c.name), c.expected != c.name);
    }
}

TEST_F(BundleTest, TheResourceDirectoryCanBeChangedWhileRunning) {
    bundle.write("a.txt", "first");
    // This first read resolves the name in the old directory; the read after the change must not
    // reuse that path.
    EXPECT_EQ(files->getStringFromFile("a.txt"), "first");

    TempFolder other;
    other.write("a.txt", "second");
    FileUtilsApple::setResourceDirectory(other.path());
    EXPECT_EQ(files->getStringFromFile("a.txt"), "second");
}

TEST(BundleLocation, SetterOverEnvironmentOverDefault) {
    // readlink writes no terminating zero; the zeroed buffer and the size less one leave a zero
    // after the path.
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string exeDir(exe);
    // Cuts after the last slash and keeps it: /b/bin/tests becomes /b/bin/, ready for
    // "resources/".
    exeDir.erase(exeDir.rfind('/') + 1);
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);

    struct Case {
        const char* what;
        const char* env;
        std::string setter;
        std::string expected;
    };
    const Case cases[] = {
        {"default: resources beside the executable", nullptr, "", exeDir + "resources/"},
        {"environment", "/env/res", "", "/env/res/"},
        {"relative environment made absolute", "rel/res", "", std::string(cwd) + "/rel/res/"},
        {"setter wins", "/env/res", "/set/res/", "/set/res/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv env("GE_RESOURCE_DIR", c.env);
        FileUtilsApple::setResourceDirectory(c.setter);
        FileUtilsApple files;
        EXPECT_EQ(files.getResourceDirectory(), c.expected);
    }
    // The directory is set by a static call and outlives the objects above, so the last row's
    // /set/res/ would otherwise stay in force for later tests in this process.
    FileUtilsApple::setResourceDirectory("");
}

// The game's executable finds its resources beside it in a build tree, and
// under share/games where it is installed in lib/games.
TEST(BundleLocation, ResourcesOfABuildTreeAndOfAnInstall) {
    TempFolder tmp;
    tmp.write("build/game/resources/a.png", "a");
    tmp.write("usr/lib/games/quorvel-varn/quorvel-varn", "exe");
    tmp.write("usr/share/games/quorvel-varn/resources/a.png", "a");
    tmp.write("both/lib/games/quorvel-varn/resources/a.png", "a");
    tmp.write("elsewhere/quorvel-varn", "exe");
    struct Case {
        const char* what;
        std::string executableDir;
        std::string expected;
    };
    // The test creates nothing under /, so "installed under /" expects the share path from the
    // form of the directory alone. The "both" tree also has that form, but a resources folder
    // beside the executable comes first. The other game's folder differs only in its last part and
    // gets no share path.
    const Case cases[] = {
        {"build tree", tmp / "build/game/", tmp / "build/game/resources/"},
        {"installed", tmp / "usr/lib/games/quorvel-varn/", tmp / "usr/share/games/quorvel-varn/resources/"},
        {"installed under /", "/lib/games/quorvel-varn/", "/share/games/quorvel-varn/resources/"},
        {"a resources folder beside wins", tmp / "both/lib/games/quorvel-varn/",
         tmp / "both/lib/games/quorvel-varn/resources/"},
        {"neither: beside, which a missing-resources message names", tmp / "elsewhere/",
         tmp / "elsewhere/resources/"},
        {"another game's folder in lib/games", tmp / "usr/lib/games/other/", tmp / "usr/lib/games/other/resources/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resourceDirectoryOf(c.executableDir), c.expected);
    }
}

TEST(WritablePath, UnderTheDataHomeAndPrivate) {
    TempFolder tmp;
    const std::string folder = "quorvel-varn/";
    const std::string dataDir = tmp / "data", homeDir = tmp / "home";
    struct Case {
        const char* what;
        const char* dataHome;
        std::string expected;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME", dataDir.c_str(), tmp / "data/" + folder},
        {"no XDG_DATA_HOME: ~/.local/share", nullptr, tmp / "home/.local/share/" + folder},
        {"a relative XDG_DATA_HOME is ignored", "relative", tmp / "home/.local/share/" + folder},
    };
    // HOME points into the temporary folder, so the rows that fall back to it create nothing in
    // the user's own home.
    ScopedEnv home("HOME", homeDir.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        FileUtilsApple files;
        // The test never makes the folder itself, so this call has to. The third row expects the
        // same folder as the second and runs with it already there.
        EXPECT_EQ(files.getWritablePath(), c.expected);
        struct stat st;
        ASSERT_EQ(::stat(c.expected.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

TEST_F(BundleTest, LookupDictionaryFile) {
    bundle.write("real.png", "png");
    auto lookupFile = [](const std::string& metadata, const std::string& filenames) {
        return "<plist><dict>" + metadata + filenames + "</dict></plist>";
    };
    const std::string names = "<key>filenames</key><dict><key>logical.png</key><string>real.png</string></dict>";
    struct Case {
        const char* what;
        std::string file;  // empty: no file at all
        bool loaded;
    };
    const Case cases[] = {
        {"version 1", lookupFile("<key>metadata</key><dict><key>version</key><integer>1</integer></dict>", names),
         true},
        {"version 2", lookupFile("<key>metadata</key><dict><key>version</key><integer>2</integer></dict>", names),
         false},
        {"no metadata", lookupFile("", names), false},
        {"no filenames", lookupFile("<key>metadata</key><dict><key>version</key><integer>1</integer></dict>", ""),
         false},
        {"no file", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first row loads a mapping; without this reset the rows that must fail would still
        // reach real.png through it.
        files->setFilenameLookupDictionary(ValueMap());
        ::unlink((bundle / "lookup.plist").c_str());
        if (!c.file.empty()) bundle.write("lookup.plist", c.file);
        files->loadFilenameLookupDictionaryFromFile("lookup.plist");
        EXPECT_EQ(files->fullPathForFilename("logical.png"), c.loaded ? bundle / "real.png" : "logical.png");
    }
}

}  // namespace
}  // namespace ge
