// Image: saving PNG and JPEG files and reading them back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "renderer/Image.h"

namespace ge {
namespace {

using test::ImagePtr;
using test::imageBytes;
using test::loadImage;
using PF = Texture2D::PixelFormat;

// Gives each test its own empty folder on disk and takes it away afterwards, so files saved by one
// test cannot be read by another. Tests save to folder + name, then either load the file through
// reload, which runs the whole decoding path, or look at its raw bytes with readBack.
class ImageSaveTest : public test::ImageTest {
protected:
    void SetUp() override {
        test::ImageTest::SetUp();
        std::string pattern = std::string(GE_BINARY_DIR) + "/test-home/images-XXXXXX";
        // mkdtemp writes the unique name over the six X characters in place, so it needs the
        // string's own writable buffer. It creates just the last path component: test-home must
        // already exist, or this assertion fails and gtest skips the test body.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The trailing slash lets the tests append a bare file name.
        folder = pattern + "/";
    }
    void TearDown() override {
        // Runs before the base class is torn down, the reverse of the order in SetUp.
        std::filesystem::remove_all(folder);
        test::ImageTest::TearDown();
    }

    // Binary mode keeps the bytes untranslated. A file that cannot be opened gives an empty
    // vector, so callers check the size before indexing.
    std::vector<uint8_t> readBack(const std::string& name) {
        std::ifstream in(folder + name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // A failed load is recorded but does not stop the test; the caller still gets a non-null image
    // to query.
    ImagePtr reload(const std::string& name) {
        ImagePtr image(new Image());
        EXPECT_TRUE(image->initWithImageFileThreadSafe(folder + name)) << name;
        return image;
    }

    std::string folder;
};

// The kind follows ".png" anywhere in the lower-cased path; an RGBA image
// keeps its alpha only in a PNG asked not to drop it.
TEST_F(ImageSaveTest, KindAndChannelsFollowNameAndFlag) {
    ImagePtr rgba = loadImage("rgba.png");
    struct Case {
        const char* name;
        bool isToRGB;
        Image::Format kind;
        PF format;
    } cases[] = {
        {"a.png", false, Image::Format::PNG, PF::RGBA8888}, {"b.PNG", false, Image::Format::PNG, PF::RGBA8888},
        {"c.png", true, Image::Format::PNG, PF::RGB888},    {"d.jpg", false, Image::Format::JPG, PF::RGB888},
        {"e.png.jpg", true, Image::Format::PNG, PF::RGB888}, {"f.jpeg", true, Image::Format::JPG, PF::RGB888},
    };
    // "e.png.jpg" is the telling case: it ends in .jpg, yet ".png" occurs in it, so it must come
    // back as a PNG. "d.jpg" asks to keep alpha and still reads back as RGB888, since JPEG has no
    // alpha channel.
    for (const Case& c : cases) {
        ASSERT_TRUE(rgba->saveToFile(folder + c.name, c.isToRGB)) << c.name;
        ImagePtr back = reload(c.name);
        EXPECT_EQ(back->getFileType(), c.kind) << c.name;
        EXPECT_EQ(back->getRenderFormat(), c.format) << c.name;
        EXPECT_EQ(back->getWidth(), 4) << c.name;
        EXPECT_EQ(back->getHeight(), 3) << c.name;
    }
}

// A PNG stores straight alpha: saving the premultiplied pixels and loading
// them again (which premultiplies) gives them back to within rounding.
TEST_F(ImageSaveTest, RgbaPngRoundTrip) {
    ImagePtr rgba = loadImage("rgba.png");
    ASSERT_TRUE(rgba->saveToFile(folder + "round.png", false));
    ImagePtr back = reload("round.png");
    const std::vector<uint8_t> original = imageBytes(*rgba);
    const std::vector<uint8_t> reloaded = imageBytes(*back);
    ASSERT_EQ(reloaded.size(), original.size());
    // Premultiplying cuts off fractions, so one step of difference is allowed. A colour of 200 at
    // alpha 128 is held as 100; the file must store roughly twice that for the reload to arrive
    // near 100 again.
    for (size_t i = 0; i < original.size(); ++i) EXPECT_NEAR(reloaded[i], original[i], 1) << i;
}

// Dropping alpha keeps the colour bytes as they are.
TEST_F(ImageSaveTest, RgbPngKeepsColourBytesExactly) {
    ImagePtr rgba = loadImage("rgba.png");
    ASSERT_TRUE(rgba->saveToFile(folder + "rgb.png", true));
    const std::vector<uint8_t> original = imageBytes(*rgba);
    std::vector<uint8_t> rgb;
    // Skips bytes 3, 7, 11 and so on, the alphas. The colours expected are the premultiplied ones
    // held in memory: the pixel (200, 100, 50) at alpha 128 is expected as 100, 50, 25.
    for (size_t i = 0; i < original.size(); ++i)
        if (i % 4 != 3) rgb.push_back(original[i]);
    EXPECT_EQ(imageBytes(*reload("rgb.png")), rgb);

    // An image without alpha passes through unchanged even when the flag asks to keep alpha.
    ImagePtr plain = loadImage("rgb.png");
    ASSERT_TRUE(plain->saveToFile(folder + "plain.png", false));
    EXPECT_EQ(imageBytes(*reload("plain.png")), imageBytes(*plain));
}

TEST_F(ImageSaveTest, JpegAtFullQuality) {
    ImagePtr jpeg = loadImage("rgb.jpg");
    ASSERT_TRUE(jpeg->saveToFile(folder + "out.jpg"));
    const std::vector<uint8_t> file = readBack("out.jpg");
    ASSERT_GE(file.size(), 2u);
    // FF D8 is the marker that opens a JPEG stream, which shows the format without relying on the
    // image reader.
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xD8);
    ImagePtr back = reload("out.jpg");
    const std::vector<uint8_t> original = imageBytes(*jpeg);
    const std::vector<uint8_t> reloaded = imageBytes(*back);
    ASSERT_EQ(reloaded.size(), original.size());
    // JPEG is lossy even at its best quality, hence a tolerance where the PNG tests for RGB
    // compare exactly.
    for (size_t i = 0; i < original.size(); ++i) EXPECT_NEAR(reloaded[i], original[i], 3) << i;
}

TEST_F(ImageSaveTest, RefusesWhatCannotBeSaved) {
    ImagePtr grey = loadImage("grey.png");
    // A one-channel I8 image is refused, and the refusal must not leave a file behind.
    EXPECT_FALSE(grey->saveToFile(folder + "grey.png"));
    EXPECT_FALSE(std::filesystem::exists(folder + "grey.png"));

    ImagePtr empty(new Image());
    EXPECT_FALSE(empty->saveToFile(folder + "empty.png"));

    ImagePtr rgba = loadImage("rgba.png");
    // Saving does not create missing parent folders; it reports failure.
    EXPECT_FALSE(rgba->saveToFile(folder + "no-such-folder/out.png"));
}

// Saving again replaces the file whole and leaves no temporary file behind.
TEST_F(ImageSaveTest, ReplacesTheFileWhole) {
    ImagePtr rgba = loadImage("rgba.png");
    ASSERT_TRUE(rgba->saveToFile(folder + "same.png", false));
    ASSERT_TRUE(rgba->saveToFile(folder + "same.png", true));
    // The first save kept alpha, so RGB888 here can come only from the second one.
    EXPECT_EQ(reload("same.png")->getRenderFormat(), PF::RGB888);
    std::vector<std::string> names;
    // The folder started out empty, so any leftover from either save would show up in this list.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"same.png"});
}

}  // namespace
}  // namespace ge
