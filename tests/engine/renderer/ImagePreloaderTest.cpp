// Images decoded on worker threads ahead of the loads that take them: the
// same pixels as a load on the calling thread, in any order of taking, with
// failures reported, a budget that holds the decoded images together with
// those being decoded without ever stalling a take, and nothing left behind
// when the preloader goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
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

// Waits until no worker has work it may do (for a minute at most, a bound
// for a loaded machine, never a measure).
void settle(const ImagePreloader& preloader) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!preloader.settled() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(preloader.settled());
}

// Uncompressed PVR files of width x width RGBA8888 pixels in a folder of
// their own: large enough that several workers decode them at once.
class LargeFiles {
public:
    LargeFiles(int count, int width) {
        _folder = std::filesystem::temp_directory_path() / ("ge-preloader-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_folder);
        std::vector<unsigned char> file(52 + size_t(width) * width * 4, 0x40);
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
        };
        put(0, 52);
        put(4, uint32_t(width));
        put(8, uint32_t(width));
        put(12, 0);
        put(16, 0x12);  // RGBA8888
        put(20, uint32_t(width) * width * 4);
        std::copy_n("PVR!", 4, file.begin() + 44);
        for (int i = 0; i < count; ++i) {
            const std::string path = (_folder / ("large_" + std::to_string(i) + ".pvr")).string();
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
            _paths.push_back(path);
        }
        _bytes = size_t(width) * width * 4;
    }
    ~LargeFiles() { std::filesystem::remove_all(_folder); }
    const std::vector<std::string>& paths() const { return _paths; }
    size_t bytesEach() const { return _bytes; }

private:
    std::filesystem::path _folder;
    std::vector<std::string> _paths;
    size_t _bytes = 0;
};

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
        settle(preloader);
        EXPECT_GE(preloader.heldImages(), 1u);
        EXPECT_LE(preloader.heldImages(), size_t(workers));
        // Those waiting decoded tell so; the others are still queued.
        size_t decoded = 0;
        for (const std::string& name : kFiles) {
            EXPECT_TRUE(preloader.has(imagePath(name))) << name;
            decoded += preloader.isDecoded(imagePath(name)) ? 1 : 0;
        }
        EXPECT_EQ(decoded, preloader.heldImages());
        EXPECT_FALSE(preloader.isDecoded(imagePath(kFiles.back()))) << "never started";
        // Taken from the end: those files were never started by a worker.
        for (auto it = kFiles.rbegin(); it != kFiles.rend(); ++it) {
            Image* image = nullptr;
            ASSERT_EQ(preloader.take(imagePath(*it), &image), Outcome::DECODED) << *it;
            EXPECT_FALSE(preloader.isDecoded(imagePath(*it))) << "taken";
            image->release();
        }
        EXPECT_EQ(preloader.heldImages(), 0u);
        EXPECT_EQ(preloader.heldBytes(), 0u);
    }
}

TEST_F(ImagePreloaderTest, ImagesBeingDecodedCountAgainstTheBudgetBeforeTheyAreDone) {
    const LargeFiles files(6, 512);
    const size_t each = files.bytesEach();
    const struct {
        size_t budget;
        size_t held;  // images that may wait at most
    } cases[] = {
        {each, 1},          // room for one image
        {each * 5 / 2, 2},  // room for two
        {each / 2, 1},      // one image alone is larger: it still decodes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "budget " << c.budget);
        ImagePreloader preloader(4, c.budget);
        preloader.add(files.paths());
        settle(preloader);
        EXPECT_EQ(preloader.heldImages(), c.held);
        EXPECT_LE(preloader.heldBytes(), std::max(c.budget, each));
        // A take never waits for the budget, in any order.
        for (auto it = files.paths().rbegin(); it != files.paths().rend(); ++it) {
            Image* image = nullptr;
            ASSERT_EQ(preloader.take(*it, &image), Outcome::DECODED) << *it;
            EXPECT_EQ(size_t(image->getDataLen()), each);
            image->release();
        }
        EXPECT_EQ(preloader.heldBytes(), 0u);
    }
}

TEST_F(ImagePreloaderTest, TheHeaderForetellsWhatTheDecodedImageHolds) {
    // Every kind the loaders read; TIFF's header does not tell.
    const std::vector<std::string> names = {
        "rgba.png",         "rgb.png",        "grey.png",       "grey1.png",      "grey_alpha.png",
        "palette_trns.png", "rgb16.png",      "interlaced.png", "rgb.jpg",        "grey.jpg",
        "rgba.png.gz",      "rgba.webp",      "v2_rgba8888_mips.pvr.gez",         "v2_rgba8888_mips.pvr",
        "v2_rgb565.pvr",    "v2_pvrtc4.pvr",  "v3_etc1.pvr",    "v3_pvrtc2.pvr",  "v3_rgba8888.pvr",
        "etc1_5x3.pkm",     "dxt1_mips.dds",  "dxt5.dds",       "atc_rgb.ktx",    "rgb24.tga",
        "grey8.tga"};
    for (const std::string& name : names) {
        const std::vector<uint8_t> bytes = test::readImageFile(name);
        const size_t predicted = Image::predictDataLen(bytes.data(), ssize_t(bytes.size()));
        const int64_t before = Image::getLiveBytes();
        const ImagePtr image = test::loadImage(name);
        const auto held = size_t(Image::getLiveBytes() - before);
        // Never less; for a wrapped PVR the header it keeps with the levels,
        // for levels decoded in software a full chain.
        EXPECT_GE(predicted, held) << name;
        EXPECT_LE(predicted, held * 4 / 3 + 64) << name;
    }
    const std::vector<uint8_t> tiff = test::readImageFile("rgba.tif");
    EXPECT_EQ(Image::predictDataLen(tiff.data(), ssize_t(tiff.size())), 0u);
}

TEST_F(ImagePreloaderTest, GoingWithImagesNotTakenFreesThemAndStopsTheWorkers) {
    const int64_t before = Image::getLiveBytes();
    for (bool workersDone : {false, true}) {
        {
            ImagePreloader preloader(3);
            preloader.add(fullPaths(kFiles));
            Image* image = nullptr;
            ASSERT_EQ(preloader.take(imagePath(kFiles[0]), &image), Outcome::DECODED);
            EXPECT_GT(Image::getLiveBytes(), before);
            image->release();
            // Gone at once (workers still decoding) or after they finished.
            if (workersDone) settle(preloader);
        }
        EXPECT_EQ(Image::getLiveBytes(), before) << (workersDone ? "after the workers" : "at once");
    }
}

}  // namespace
}  // namespace ge
