// Loading the movie module: a folder without it, or with a file that is no
// module, gives a failure that names the module and the loader's reason; the
// next folder is tried after a failed one.
#include <gtest/gtest.h>

#include <memory>

#include "TempFolder.h"
#include "platform/linux/movie/MovieMediaModule.h"

namespace ge::test {
namespace {

TEST(MovieModuleTest, AFolderWithoutAWorkingModuleFailsNamingTheModuleAndTheReason) {
    const struct {
        const char* contents;  // of the module's file; null: no file
        const char* reason;    // in the failure
    } rows[] = {{nullptr, "cannot open shared object file"}, {"not a module", "too short"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason);
        TempFolder folder;
        if (row.contents) folder.write(kMovieModuleFile, row.contents);
        std::string error;
        EXPECT_EQ(loadMovieModule({folder.path()}, error), nullptr);
        EXPECT_NE(error.find(std::string("the movie module ") + kMovieModuleFile), std::string::npos) << error;
        EXPECT_NE(error.find(folder.path() + kMovieModuleFile), std::string::npos) << error;
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

// A host that no picture or state reaches before a movie opens.
class ClosedHost final : public MovieMediaHost {
public:
    Offer offerPicture(uint64_t, MoviePicture&) override { return Offer::STALE; }
    std::vector<uint8_t> sparePixels() override { return {}; }
    bool report(uint64_t, bool, bool, int64_t) override { return false; }
    void note(const std::string& text) override { ADD_FAILURE() << text; }
};

TEST(MovieModuleTest, TheNextFolderIsTriedAndItsModuleDecodes) {
    TempFolder folder;
    std::string error;
    const MovieMediaFactory factory = loadMovieModule({folder.path(), GE_MOVIE_MODULE_DIR}, error);
    ASSERT_NE(factory, nullptr) << error;
    // The process's own search finds the same module in the build's folder.
    EXPECT_EQ(movieModule(error), factory) << error;

    ClosedHost host;
    std::unique_ptr<MovieMedia> media(factory(&host, nullptr));
    ASSERT_NE(media, nullptr);
    EXPECT_FALSE(media->open(folder / "missing.mp4", false, error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
}  // namespace ge::test
