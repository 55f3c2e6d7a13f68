// Images decoded on worker threads ahead of the loads that take them: the
// same pixels as a load on the calling thread, in any order of taking, with
// failures reported, a budget that pauses the workers without ever stalling
// a take, and nothing left behind when the preloader goes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ImageFixtures.h"
#include "renderer/Image.h"
#include "renderer/ImagePreloader.h"

namespace ge {
namespace {

using test::imageBytes;
using test::imagePath;
using test::ImagePtr;
using Outcome = ImagePreloader::Outcome;

// Files of every kind the game preloads (plain, gzip-wrapped and in the
// compressed container; PNG, JPEG and PVR with levels).
const std::vector<std::string> kFiles = {"rgba.png",         "rgb.jpg",     "v2_rgba8888_mips.pvr.gez",
                                         "rgba.png.gz",      "grey.png",    "v3_rgba8888.pvr",
                                         "palette_trns.png", "rgb24.tga",   "v2_rgba8888_mips.pvr",
                                         "interlaced.png"};

std::vector<std::string> fullPaths(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(imagePath(name));
    return paths;
}

ImagePtr decodeHere(const std::string& name) {
    ImagePtr image(new Image());
    EXPECT_TRUE(image->initWithImageFileThreadSafe(imagePath(name))) << name;
    return image;
}

void expectSameImage(const Image& preloaded, const Image& here, const std::string& name) {
    EXPECT_EQ(preloaded.getFileType(), here.getFileType()) << name;
    EXPECT_EQ(preloaded.getRenderFormat(), here.getRenderFormat()) << name;
    EXPECT_EQ(preloaded.getWidth(), here.getWidth()) << name;
    EXPECT_EQ(preloaded.getHeight(), here.getHeight()) << name;
    EXPECT_EQ(preloaded.hasPremultipliedAlpha(), here.hasPremultipliedAlpha()) << name;
    ASSERT_EQ(preloaded.getNumberOfMipmaps(), here.getNumberOfMipmaps()) << name;
    for (int level = 0; level < here.getNumberOfMipmaps(); ++level)
        EXPECT_EQ(test::levelBytes(preloaded, level), test::levelBytes(here, level)) << name << " level " << level;
    EXPECT_EQ(imageBytes(preloaded), imageBytes(here)) << name;
    EXPECT_EQ(preloaded.getFilePath(), imagePath(name));
}

class ImagePreloaderTest : public test::ImageTest {};

TEST_F(ImagePreloaderTest, TakenImagesEqualDecodesOnTheCallingThreadInAnyOrder) {
    const struct {
        unsigned workers;
        bool reversed;
    } cases[] = {{1, false}, {1, true}, {4, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.workers << " workers" << (c.reversed ? ", reversed" : ""));
        ImagePreloader preloader(c.workers);
        preloader.add(fullPaths(kFiles));
        std::vector<std::string> order = kFiles;
        if (c.reversed) order.assign(kFiles.rbegin(), kFiles.rend());
        for (const std::string& name : order) {
            EXPECT_TRUE(preloader.has(imagePath(name))) << name;
            Image* taken = nullptr;
            ASSERT_EQ(preloader.take(imagePath(name), &taken), Outcome::DECODED) << name;
            ImagePtr preloaded(taken);
            expectSameImage(*preloaded, *decodeHere(name), name);
            // Taken once only.
            EXPECT_FALSE(preloader.has(imagePath(name)));
            EXPECT_EQ(preloader.take(imagePath(name), &taken), Outcome::NOT_PRELOADED);
            EXPECT_EQ(taken, nullptr);
        }
        EXPECT_EQ(preloader.heldImages(), 0u);
    }
}

TEST_F(ImagePreloaderTest, FilesThatCannotBeDecodedFailAndOthersWereNeverPreloaded) {
    ImagePreloader preloader(2);
    // Added twice: queued once.
    preloader.add({imagePath("no_such_file.png"), imagePath("rgb8x8.rgb"), imagePath("rgba.png")});
    preloader.add({imagePath("rgba.png")});
    Image stale;
    Image* image = &stale;
    EXPECT_EQ(preloader.take(imagePath("no_such_file.png"), &image), Outcome::FAILED);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(preloader.take(imagePath("rgb8x8.rgb"), &image), Outcome::FAILED);
    EXPECT_EQ(preloader.take(imagePath("grey.png"), &image), Outcome::NOT_PRELOADED);
    EXPECT_EQ(preloader.take("", &image), Outcome::NOT_PRELOADED);
    ASSERT_EQ(preloader.take(imagePath("rgba.png"), &image), Outcome::DECODED);
    image->release();
    EXPECT_EQ(preloader.take(imagePath("rgba.png"), &image), Outcome::NOT_PRELOADED);
}

TEST_F(ImagePreloaderTest, TheBudgetPausesTheWorkersButNeverATake) {
    for (unsigned workers : {1u, 3u}) {
        SCOPED_TRACE(::testing::Message() << workers << " workers");
        // A budget of one byte: a worker starts a file only while no decoded
        // image waits.
        ImagePreloader preloader(workers, 1);
        preloader.add(fullPaths(kFiles));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (preloader.heldImages() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_GE(preloader.heldImages(), 1u);
        EXPECT_LE(preloader.heldImages(), size_t(workers));
        // Taken from the end: those files were never started by a worker.
        for (auto it = kFiles.rbegin(); it != kFiles.rend(); ++it) {
            Image* image = nullptr;
            ASSERT_EQ(preloader.take(imagePath(*it), &image), Outcome::DECODED) << *it;
            image->release();
        }
        EXPECT_EQ(preloader.heldImages(), 0u);
        EXPECT_EQ(preloader.heldBytes(), 0u);
    }
}

TEST_F(ImagePreloaderTest, GoingWithImagesNotTakenFreesThemAndStopsTheWorkers) {
    const int64_t before = Image::getLiveBytes();
    for (int wait : {0, 100}) {
        {
            ImagePreloader preloader(3);
            preloader.add(fullPaths(kFiles));
            Image* image = nullptr;
            ASSERT_EQ(preloader.take(imagePath(kFiles[0]), &image), Outcome::DECODED);
            EXPECT_GT(Image::getLiveBytes(), before);
            image->release();
            // Gone at once (workers still decoding) or after they finished.
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        }
        EXPECT_EQ(Image::getLiveBytes(), before) << "after " << wait << " ms";
    }
}

}  // namespace
}  // namespace ge
