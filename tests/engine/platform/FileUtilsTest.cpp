// Name resolution of the file service: search paths x resolution orders, the
// lookup dictionary, the full-path cache, missing and absolute names.
#include "files/FileUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace ge {
namespace {

using Strings = std::vector<std::string>;

// Answers existence from a set of paths and records every path it is asked.
class FakeFileUtils : public FileUtils {
public:
    // The root is in place before init() runs, because the default search path is that root:
    // "/res/" here, "" for the bundle-like instance below.
    explicit FakeFileUtils(std::string root = "/res/", std::set<std::string> present = {})
        : existing(std::move(present)) {
        _defaultResRootPath = std::move(root);
        init();
    }
    std::string getWritablePath() const override { return "/writable/"; }

    std::set<std::string> existing;
    // Mutable because the const check below appends to it. Tests clear it to see only the probes
    // of the next call.
    mutable Strings probes;

protected:
    // Compares whole strings without tidying them, so a path with a doubled or lacking slash
    // counts as missing.
    bool isFileExistInternal(const std::string& path) const override {
        probes.push_back(path);
        return existing.count(path) > 0;
    }
};

struct ResolveCase {
    const char* what;
    Strings searchPaths;  // empty: the defaults
    Strings resolutions;  // empty: the defaults
    std::set<std::string> existing;
    std::string request;
    std::string expected;
    Strings probes;  // in the order they must be made
};

// A probe is made of search path, the name's directory, resolution and last part: "packs" under
// /res/, "images/x.png" and "hd" give /res/packs/images/hd/x.png. In the second row the root and
// the plain location are added to the lists, which makes three of each and nine possible probes;
// the hit at the fifth ends the search. The empty name must make no probe, since "/res/" is in the
// set and would match.
const ResolveCase kResolveCases[] = {
    {"defaults: the file in its own directory", {}, {}, {"/res/sounds/move.mp3"}, "sounds/move.mp3",
     "/res/sounds/move.mp3", {"/res/sounds/move.mp3"}},
    {"resolution directories beside the file, search paths outermost",
     {"packs", "/abs"},
     {"hd", "sd"},
     {"/abs/images/sd/x.png"},
     "images/x.png",
     "/abs/images/sd/x.png",
     {"/res/packs/images/hd/x.png", "/res/packs/images/sd/x.png", "/res/packs/images/x.png", "/abs/images/hd/x.png",
      "/abs/images/sd/x.png"}},
    {"the first combination found wins",
     {"packs", "/abs"},
     {"hd", "sd"},
     {"/res/packs/images/x.png", "/abs/images/hd/x.png"},
     "images/x.png",
     "/res/packs/images/x.png",
     {"/res/packs/images/hd/x.png", "/res/packs/images/sd/x.png", "/res/packs/images/x.png"}},
    {"a name without a directory", {}, {"hd"}, {"/res/x.png"}, "x.png", "/res/x.png", {"/res/hd/x.png", "/res/x.png"}},
    {"missing: the name itself", {"packs"}, {}, {}, "none.png", "none.png", {"/res/packs/none.png", "/res/none.png"}},
    {"absolute: unchanged, even when missing", {}, {}, {}, "/abs/x.png", "/abs/x.png", {}},
    {"empty name", {}, {}, {"/res/"}, "", "", {}},
};

TEST(FileUtilsResolve, SearchPathsTimesResolutionOrders) {
    for (const auto& c : kResolveCases) {
        SCOPED_TRACE(c.what);
        FakeFileUtils files("/res/", c.existing);
        if (!c.searchPaths.empty()) files.setSearchPaths(c.searchPaths);
        if (!c.resolutions.empty()) files.setSearchResolutionsOrder(c.resolutions);

        EXPECT_EQ(files.fullPathForFilename(c.request), c.expected);
        EXPECT_EQ(files.probes, c.probes);

        // A hit is served from the cache; a miss is not cached and searched again.
        files.probes.clear();
        EXPECT_EQ(files.fullPathForFilename(c.request), c.expected);
        // Absolute and empty names come back unchanged and count as not found here; their probe
        // lists are empty, so the next check holds for them too.
        bool found = c.expected != c.request;
        EXPECT_EQ(files.probes, found ? Strings{} : c.probes);
    }
}

TEST(FileUtilsResolve, LookupDictionaryTranslatesAndCachesUnderTheCallersName) {
    FakeFileUtils files("/res/", {"/res/real/b.png"});
    ValueMap dict;
    dict["logical.png"] = Value("real/b.png");
    files.setFilenameLookupDictionary(dict);

    EXPECT_EQ(files.fullPathForFilename("logical.png"), "/res/real/b.png");
    // Only the translated name is tried; /res/logical.png is not probed.
    EXPECT_EQ(files.probes, Strings{"/res/real/b.png"});
    files.probes.clear();
    EXPECT_EQ(files.fullPathForFilename("logical.png"), "/res/real/b.png");
    EXPECT_TRUE(files.probes.empty());

    // Takes the directory of the second argument, "dir/", and appends the translated name, so no
    // search path stands in front. In the next line "sheet.plist" has no directory to add.
    EXPECT_EQ(files.fullPathFromRelativeFile("logical.png", "dir/sheet.plist"), "dir/real/b.png");
    EXPECT_EQ(files.fullPathFromRelativeFile("other.png", "sheet.plist"), "other.png");

    // A new dictionary forgets what the old one found.
    files.setFilenameLookupDictionary(ValueMap());
    EXPECT_EQ(files.fullPathForFilename("logical.png"), "logical.png");
}

TEST(FileUtilsResolve, WhichChangesEmptyTheCache) {
    struct Change {
        const char* what;
        std::function<void(FileUtils&)> apply;
        // False: the cached path is still returned although the file is gone.
        bool empties;
    };
    const Change changes[] = {
        {"purgeCachedEntries", [](FileUtils& f) { f.purgeCachedEntries(); }, true},
        {"setSearchPaths", [](FileUtils& f) { f.setSearchPaths({}); }, true},
        {"setSearchResolutionsOrder", [](FileUtils& f) { f.setSearchResolutionsOrder({}); }, true},
        {"setFilenameLookupDictionary", [](FileUtils& f) { f.setFilenameLookupDictionary(ValueMap()); }, true},
        {"addSearchResolutionsOrder", [](FileUtils& f) { f.addSearchResolutionsOrder("sd", true); }, false},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        FakeFileUtils files("/res/", {"/res/a.png"});
        // Fills the cache; without this hit the change would have nothing to empty.
        ASSERT_EQ(files.fullPathForFilename("a.png"), "/res/a.png");
        files.existing.clear();  // a file that vanishes keeps a cached path
        change.apply(files);
        // Cleared after the change, so the checks below see only the lookup that follows.
        files.probes.clear();
        EXPECT_EQ(files.fullPathForFilename("a.png"), change.empties ? "a.png" : "/res/a.png");
        EXPECT_EQ(files.probes.empty(), !change.empties);
    }
}

TEST(FileUtilsLists, SearchPathsKeepTheDefaultRootOnce) {
    FakeFileUtils bundleLike("");  // the bundle platform's empty root
    EXPECT_EQ(bundleLike.getSearchPaths(), Strings{""});
    bundleLike.setSearchPaths({"a", "/abs"});
    // The root, here "", is added at the end when the list lacks it, and "a" and "/abs" get their
    // slash. Under an empty root a relative entry stays relative.
    EXPECT_EQ(bundleLike.getSearchPaths(), (Strings{"a/", "/abs/", ""}));
    bundleLike.setSearchPaths({"", "b/"});
    // A root given by the caller keeps its place and is not added twice.
    EXPECT_EQ(bundleLike.getSearchPaths(), (Strings{"", "b/"}));
    bundleLike.setSearchPaths({});
    EXPECT_EQ(bundleLike.getSearchPaths(), Strings{""});

    FakeFileUtils rooted("/res/");
    rooted.setSearchPaths({"a", "/res/", "/abs/"});
    EXPECT_EQ(rooted.getSearchPaths(), (Strings{"/res/a/", "/res/", "/abs/"}));
    rooted.setSearchPaths(rooted.getSearchPaths());  // its own list, unchanged
    EXPECT_EQ(rooted.getSearchPaths(), (Strings{"/res/a/", "/res/", "/abs/"}));
}

TEST(FileUtilsLists, ResolutionOrdersEndWithThePlainLocation) {
    FakeFileUtils files;
    EXPECT_EQ(files.getSearchResolutionsOrder(), Strings{""});
    files.setSearchResolutionsOrder({"hd"});
    // The plain location "" is added last when it is missing, so a file without an hd/ variant is
    // still found.
    EXPECT_EQ(files.getSearchResolutionsOrder(), (Strings{"hd/", ""}));
    files.setSearchResolutionsOrder({"hd", ""});
    EXPECT_EQ(files.getSearchResolutionsOrder(), (Strings{"hd/", ""}));
    files.setSearchResolutionsOrder({"", "hd/"});
    // Given explicitly, "" keeps its place, and the plain file is then tried before the one in
    // hd/.
    EXPECT_EQ(files.getSearchResolutionsOrder(), (Strings{"", "hd/"}));
    // With true the entry goes to the front, without it to the end: {"", "hd/"} becomes {"sd/",
    // "", "hd/", "ld/"}, with ld/ after the plain location.
    files.addSearchResolutionsOrder("sd", true);
    files.addSearchResolutionsOrder("ld");
    EXPECT_EQ(files.getSearchResolutionsOrder(), (Strings{"sd/", "", "hd/", "ld/"}));
    files.setSearchResolutionsOrder(files.getSearchResolutionsOrder());
    EXPECT_EQ(files.getSearchResolutionsOrder(), (Strings{"sd/", "", "hd/", "ld/"}));
}

TEST(FileUtilsResolve, ExistenceAndSearchAnswers) {
    FakeFileUtils files("/res/", {"/res/a.png", "/abs/b.png"});
    EXPECT_TRUE(files.isFileExist("a.png"));
    EXPECT_TRUE(files.isFileExist("/abs/b.png"));
    // Existence is checked for an absolute name, whereas fullPathForFilename() returns one
    // unchanged even when it is missing.
    EXPECT_FALSE(files.isFileExist("/abs/missing.png"));
    EXPECT_FALSE(files.isFileExist("missing.png"));
    EXPECT_FALSE(files.isFileExist(""));
    EXPECT_TRUE(files.isAbsolutePath("/x"));
    EXPECT_FALSE(files.isAbsolutePath("x/"));
    EXPECT_FALSE(files.isAbsolutePath(""));
}

TEST(FileUtilsPopupNotify, FlagIsSharedByAllInstances) {
    FakeFileUtils one, two;
    // The flag outlives the instances, so the test needs it true on entry and leaves it true for
    // later tests.
    ASSERT_TRUE(one.isPopupNotify());
    one.setPopupNotify(false);
    EXPECT_FALSE(two.isPopupNotify());
    two.setPopupNotify(true);
    EXPECT_TRUE(one.isPopupNotify());
}

}  // namespace
}  // namespace ge
