// Textures: upload in every pixel format with read-back through a draw, CPU
// conversions, image uploads under the default alpha pixel format, mipmaps,
// limits, and the S3TC and ETC1 rows on drivers with and without them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ImageFixtures.h"
#include "TextureReadback.h"
#include "gl/Configuration.h"
#include "renderer/ETC1Decoder.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "support/RenderTestSupport.h"

namespace ge {
namespace {

using PF = Texture2D::PixelFormat;
using test::RGBA;

// A TexturePtr ends its hold through release() and not delete, also when an ASSERT leaves the test
// early.
struct ReleaseTexture {
    void operator()(Texture2D* t) const { t->release(); }
};
using TexturePtr = std::unique_ptr<Texture2D, ReleaseTexture>;

// Three by two RGBA pixels, row 0 first: 3 pixels wide makes odd row lengths
// in the 8-, 16- and 24-bit formats, so a wrong unpack alignment shears rows.
const std::vector<uint8_t> kSource = {
    255, 0,   0,   255, /**/ 0,  255, 0,   128, /**/ 0,   0,   255, 0,  //
    200, 100, 50,  255, /**/ 16, 32,  240, 64,  /**/ 255, 255, 255, 255,
};
// These must agree with kSource: 3 x 2 texels of 4 bytes are its 24 bytes. Tests that pass
// kSource.size() as the length rely on it.
constexpr int kW = 3, kH = 2;

// Widens a value of the given number of bits to 0..255, rounding to nearest by adding half the
// divisor first. For 5 bits, 25 gives (6375 + 15) / 31 = 206, and the largest value, 31, gives
// 255.
int expand(unsigned value, int bits) { return int((value * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1)); }

// What GL samples from one converted texel.
RGBA sampled(PF format, const uint8_t* p) {
    // Stays 0 for the 8-, 24- and 32-bit formats, whose cases read p directly. The 16-bit texel is
    // copied in the machine's own byte order, and memcpy asks no alignment of p.
    uint16_t v = 0;
    if (Texture2D::getBitsPerPixelForFormat(format) == 16) std::memcpy(&v, p, 2);
    // Channels the format lacks take the values GL fills in: alpha is 255 without an alpha
    // channel, A8 has black colour, and a single intensity is repeated in red, green and blue.
    switch (format) {
        case PF::RGBA8888: return {p[0], p[1], p[2], p[3]};
        case PF::RGB888: return {p[0], p[1], p[2], 255};
        case PF::A8: return {0, 0, 0, p[0]};
        case PF::I8: return {p[0], p[0], p[0], 255};
        case PF::AI88: return {p[0], p[0], p[0], p[1]};
        // Red is in the top 5 bits, green in the middle 6 and blue in the low 5, so green has its
        // own mask, 63, and its own width for expand().
        case PF::RGB565:
            return {uint8_t(expand(v >> 11, 5)), uint8_t(expand((v >> 5) & 63, 6)), uint8_t(expand(v & 31, 5)), 255};
        case PF::RGBA4444:
            return {uint8_t(expand(v >> 12, 4)), uint8_t(expand((v >> 8) & 15, 4)), uint8_t(expand((v >> 4) & 15, 4)),
                    uint8_t(expand(v & 15, 4))};
        // Alpha is the lowest bit alone, so it samples as 0 or 255 and nothing between; the three
        // colours sit above it with 5 bits each.
        case PF::RGB5A1:
            return {uint8_t(expand(v >> 11, 5)), uint8_t(expand((v >> 6) & 31, 5)), uint8_t(expand((v >> 1) & 31, 5)),
                    uint8_t((v & 1) ? 255 : 0)};
        default: return {};
    }
}

// For the tests that touch GL. The conversion tests below use plain TEST, because converting works
// on memory alone.
class Texture2DTest : public test::RenderTest {};

// Converts kSource to each format, uploads the result and draws it back. The expected colours come
// from the converted bytes, so this checks the upload; the converted values themselves are checked
// by TableRows.
TEST_F(Texture2DTest, EveryUncompressedFormatUploadsAndReadsBack) {
    const PF formats[] = {PF::RGBA8888, PF::RGB888, PF::RGB565, PF::A8,
                          PF::I8,       PF::AI88,   PF::RGBA4444, PF::RGB5A1};
    for (PF format : formats) {
        SCOPED_TRACE(int(format));
        unsigned char* data = nullptr;
        ssize_t len = 0;
        // For RGBA8888 source and target are the same, so data then points into kSource itself and
        // not to a new buffer.
        ASSERT_EQ(Texture2D::convertDataToFormat(kSource.data(), ssize_t(kSource.size()), PF::RGBA8888, format, &data,
                                                 &len),
                  format);
        const int bpp = int(Texture2D::getBitsPerPixelForFormat(format));
        // Rows are packed without padding: 24 bytes for RGBA8888, 18 for RGB888, 12 for the 16-bit
        // formats and 6 for the 8-bit ones.
        ASSERT_EQ(len, ssize_t(kW * kH * bpp / 8));

        TexturePtr texture(new Texture2D());
        // Nearest filtering is asked for before the upload, while there is no GL name yet, so that
        // the read-back takes single texels and no blends.
        texture->setAliasTexParameters();
        ASSERT_TRUE(texture->initWithData(data, len, format, kW, kH, Size(kW, kH)));
        EXPECT_NE(texture->getName(), 0u);
        EXPECT_EQ(texture->getPixelFormat(), format);
        EXPECT_EQ(texture->getBitsPerPixelForFormat(), unsigned(bpp));
        // The unpack alignment is GL state that the upload leaves behind, so it can be asked for
        // afterwards. An A8 row here is 3 bytes; with an alignment of 4, GL would skip a byte
        // after it and read the second row shifted.
        GLint alignment = 0;
        gl().GetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, Texture2D::unpackAlignmentFor(kW, bpp));

        const std::vector<uint8_t> pixels = test::readTexture(texture->getName(), kW, kH);
        for (int i = 0; i < kW * kH; ++i) {
            // Multiplying before dividing gives the byte offset of texel i: texel 4 of a 16-bit
            // format starts at 4 * 16 / 8 = 8.
            const RGBA want = sampled(format, data + i * bpp / 8);
            const RGBA got = {pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2], pixels[i * 4 + 3]};
            // One step of slack covers a driver that rounds differently from expand() when it
            // widens 4-, 5- or 6-bit channels.
            EXPECT_TRUE(test::near(got, want, 1)) << "texel " << i;
        }
        // Only a converted buffer was allocated with malloc and is the caller's to free. In the
        // RGBA8888 pass the pointer belongs to the vector, and freeing it would corrupt the heap.
        if (data != kSource.data()) std::free(data);
    }
}

TEST_F(Texture2DTest, BGRAUploadsWhereTheDriverTakesIt) {
    if (!Configuration::getInstance()->supportsBGRA8888()) GTEST_SKIP() << "no BGRA8888 on this driver";
    // Two pixels with blue first. The read-back is RGBA, so the first and third bytes of each
    // change places: 10, 20, 30 comes back as 30, 20, 10.
    const std::vector<uint8_t> bgra = {10, 20, 30, 255, 40, 50, 60, 128};
    TexturePtr texture(new Texture2D());
    texture->setAliasTexParameters();
    ASSERT_TRUE(texture->initWithData(bgra.data(), 8, PF::BGRA8888, 2, 1, Size(2, 1)));
    const std::vector<uint8_t> pixels = test::readTexture(texture->getName(), 2, 1);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 8),
              (std::vector<uint8_t>{30, 20, 10, 255, 60, 50, 40, 128}));
}

// Each row converts a single pixel and compares the exact bytes. Narrowing drops low bits and does
// not round.
TEST(Texture2DConversion, TableRows) {
    struct Case {
        PF source, target;
        std::vector<uint8_t> in, out;
    };
    // 200 gives 25 in 5 bits and 50 in 6 bits, which pack to 0xCE59.
    const uint16_t grey565 = (200 >> 3) << 11 | (200 >> 2) << 5 | (200 >> 3);
    // I8 has no alpha, so the low four bits are full: 0xCCCF.
    const uint16_t grey4444 = (200 >> 4) << 12 | (200 >> 4) << 8 | (200 >> 4) << 4 | 0xF;
    // One-bit alpha keeps only the top bit: 100 >> 7 is 0, so an alpha below 128 becomes fully
    // transparent.
    const uint16_t ai5551 = (200 >> 3) << 11 | (200 >> 3) << 6 | (200 >> 3) << 1 | (100 >> 7);
    // The channels become 15, 8, 0 and 4, which pack to 0xF804.
    const uint16_t rgba4444 = (255 >> 4) << 12 | (128 >> 4) << 8 | (0 >> 4) << 4 | (77 >> 4);
    // The source is RGB888, without alpha, so the alpha bit is set: 31, 16, 0 and 1 pack to
    // 0xFC01.
    const uint16_t rgb5a1 = (255 >> 3) << 11 | (128 >> 3) << 6 | (0 >> 3) << 1 | 1;
    // Low byte first, as a little-endian machine stores the 16-bit results: 0xFC01 is expected as
    // the bytes 0x01, 0xFC.
    auto le = [](uint16_t v) { return std::vector<uint8_t>{uint8_t(v & 0xFF), uint8_t(v >> 8)}; };
    // Y of (255, 128, 0) = (76245 + 75136 + 0 + 500) / 1000 = 151.
    const Case cases[] = {
        {PF::I8, PF::RGBA8888, {200}, {200, 200, 200, 255}},
        {PF::I8, PF::RGB888, {200}, {200, 200, 200}},
        {PF::I8, PF::RGB565, {200}, le(grey565)},
        {PF::I8, PF::AI88, {200}, {200, 255}},
        {PF::I8, PF::RGBA4444, {200}, le(grey4444)},
        {PF::AI88, PF::RGBA8888, {200, 100}, {200, 200, 200, 100}},
        {PF::AI88, PF::A8, {200, 100}, {100}},
        {PF::AI88, PF::I8, {200, 100}, {200}},
        {PF::AI88, PF::RGB5A1, {200, 100}, le(ai5551)},
        {PF::RGB888, PF::RGBA8888, {255, 128, 0}, {255, 128, 0, 255}},
        {PF::RGB888, PF::I8, {255, 128, 0}, {151}},
        {PF::RGB888, PF::AI88, {255, 128, 0}, {151, 255}},
        {PF::RGB888, PF::RGB5A1, {255, 128, 0}, le(rgb5a1)},
        {PF::RGBA8888, PF::RGB888, {255, 128, 0, 77}, {255, 128, 0}},
        {PF::RGBA8888, PF::AI88, {255, 128, 0, 77}, {151, 77}},
        {PF::RGBA8888, PF::RGBA4444, {255, 128, 0, 77}, le(rgba4444)},
        {PF::RGBA8888, PF::A8, {255, 128, 0, 77}, {77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.source) << " -> " << int(c.target));
        unsigned char* out = nullptr;
        ssize_t len = 0;
        EXPECT_EQ(Texture2D::convertDataToFormat(c.in.data(), ssize_t(c.in.size()), c.source, c.target, &out, &len),
                  c.target);
        // Each pair in the table really converts, so the result must be a new buffer. This has to
        // stop the test, since the free below must not be given the vector's own memory.
        ASSERT_NE(out, c.in.data());
        EXPECT_EQ(std::vector<uint8_t>(out, out + len), c.out);
        std::free(out);
    }
}

// Where nothing is converted, the function tells it by returning the source format, not the
// target, so a caller must upload with the returned format.
TEST(Texture2DConversion, UnsupportedPairsAndAutoKeepTheInput) {
    const uint8_t in[4] = {1, 2, 3, 4};
    const struct {
        PF source, target;
    } pairs[] = {{PF::I8, PF::A8}, {PF::RGB888, PF::A8}, {PF::RGBA8888, PF::BGRA8888}, {PF::RGB565, PF::RGBA8888},
                 {PF::RGBA8888, PF::AUTO}, {PF::RGBA8888, PF::RGBA8888}};
    for (const auto& p : pairs) {
        unsigned char* out = nullptr;
        ssize_t len = 0;
        EXPECT_EQ(Texture2D::convertDataToFormat(in, 4, p.source, p.target, &out, &len), p.source);
        // The very same pointer comes back, not a copy, so there is nothing to free here.
        EXPECT_EQ(out, in);
        EXPECT_EQ(len, 4);
    }
}

TEST_F(Texture2DTest, ImagesTakeTheDefaultAlphaPixelFormat) {
    struct Case {
        const char* file;
        PF defaultFormat;
        PF uploaded;
    };
    // With AUTO the image keeps its own format, RGB888 for the JPEG and I8 for the grey PNG; any
    // other default is what the pixels are converted to.
    const Case cases[] = {
        {"rgb.jpg", PF::RGBA8888, PF::RGBA8888}, {"grey.png", PF::RGBA8888, PF::RGBA8888},
        {"rgb.jpg", PF::AUTO, PF::RGB888},       {"grey.png", PF::AUTO, PF::I8},
        {"rgba.png", PF::RGBA4444, PF::RGBA4444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::ImagePtr image = test::loadImage(c.file);
        // The default is static and outlives the texture. It goes back to AUTO straight after the
        // upload, and the upload is checked with EXPECT and not ASSERT, so that a failure still
        // reaches the reset and later tests are not affected.
        Texture2D::setDefaultAlphaPixelFormat(c.defaultFormat);
        TexturePtr texture(new Texture2D());
        EXPECT_TRUE(texture->initWithImage(image.get()));
        Texture2D::setDefaultAlphaPixelFormat(PF::AUTO);
        EXPECT_EQ(texture->getPixelFormat(), c.uploaded);
        EXPECT_EQ(texture->hasPremultipliedAlpha(), image->hasPremultipliedAlpha());
        EXPECT_EQ(texture->getPixelsWide(), image->getWidth());
        EXPECT_EQ(texture->getContentSizeInPixels().width, float(image->getWidth()));
        EXPECT_NE(texture->getName(), 0u);
    }
    // A JPEG as RGBA8888 reads back opaque.
    test::ImagePtr jpeg = test::loadImage("rgb.jpg");
    TexturePtr texture(new Texture2D());
    // A format passed here is used in place of the default, which is AUTO again by now and would
    // have kept RGB888.
    texture->initWithImage(jpeg.get(), PF::RGBA8888);
    const std::vector<uint8_t> pixels = test::readTexture(texture->getName(), jpeg->getWidth(), jpeg->getHeight());
    for (size_t i = 3; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i], 255);
}

// One texture is used to the end: each refused call must leave it as new, which the description on
// the last line confirms with name 0 and size 0 x 0.
TEST_F(Texture2DTest, NewTextureAndLimits) {
    TexturePtr texture(new Texture2D());
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 0u);
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_TRUE(texture->isAntialiased());
    // There is no GL texture to update before the first upload.
    EXPECT_FALSE(texture->updateWithData(kSource.data(), 0, 0, 1, 1));

    // One pixel wider than the largest texture is refused before any GL
    // call (only testable where the driver's limit is below an image's).
    const int max = Configuration::getInstance()->getMaxTextureSize();
    ASSERT_GT(max, 0);
    if (max < Image::kMaxDimension) {
        test::ImagePtr image(new Image());
        // One row of max + 1 pixels, 4 bytes each: a limit of 4096 makes 4097 * 4 = 16388 bytes,
        // so the width alone breaks the limit at little memory.
        std::vector<uint8_t> wide(size_t(max + 1) * 4, 0);
        ASSERT_TRUE(image->initWithRawData(wide.data(), ssize_t(wide.size()), max + 1, 1, 8));
        EXPECT_FALSE(texture->initWithImage(image.get()));
        EXPECT_EQ(texture->getName(), 0u);
    }
    EXPECT_FALSE(texture->initWithImage(nullptr));

    // Formats without a row and empty level lists fail.
    EXPECT_FALSE(texture->initWithData(kSource.data(), 24, PF::ATC_RGB, 2, 2, Size()));
    EXPECT_FALSE(texture->initWithMipmaps(nullptr, 0, PF::RGBA8888, 2, 2));
    EXPECT_EQ(texture->getDescription(), "<Texture2D | Name = 0 | Dimensions = 0 x 0 | Coordinates = (0.00, 0.00)>");
}

// An upload builds no program: the texture's built-in program is built when
// the texture is first asked for it, and one set before or after an upload
// is what the texture answers until the next upload.
TEST_F(Texture2DTest, TheUploadsProgramIsBuiltWhenFirstAskedFor) {
    GLProgramCache* programs = GLProgramCache::getInstance();
    // Any program other than the textures' built-in one will do, as the test tells the two apart
    // by pointer.
    GLProgram* own = programs->getGLProgram("ShaderPositionColor");
    ASSERT_NE(own, nullptr);
    TexturePtr texture(new Texture2D());
    texture->setGLProgram(own);
    ASSERT_TRUE(texture->initWithData(kSource.data(), ssize_t(kSource.size()), PF::RGBA8888, kW, kH, Size()));
    // findGLProgram only looks and does not build, unlike getGLProgram, so null shows that the
    // upload built nothing. Nothing earlier in this test may ask for that program, or the check
    // would fail.
    EXPECT_EQ(programs->findGLProgram("ShaderPositionTexture"), nullptr);
    GLProgram* builtIn = texture->getGLProgram();
    ASSERT_NE(builtIn, nullptr);
    // The program set before the upload is no longer the answer: the upload has put the built-in
    // one in its place.
    EXPECT_EQ(builtIn, programs->findGLProgram("ShaderPositionTexture"));
    EXPECT_EQ(texture->getGLProgram(), builtIn);

    ASSERT_TRUE(texture->initWithData(kSource.data(), ssize_t(kSource.size()), PF::RGBA8888, kW, kH, Size()));
    // Set after the second upload, the texture's own program wins over the built-in one, although
    // that is already in the cache.
    texture->setGLProgram(own);
    EXPECT_EQ(texture->getGLProgram(), own);
}

TEST_F(Texture2DTest, UpdateWithDataAndFilters) {
    TexturePtr texture(new Texture2D());
    ASSERT_TRUE(texture->initWithData(kSource.data(), ssize_t(kSource.size()), PF::RGBA8888, kW, kH, Size()));
    GLint filter = 0;
    // GL answers for the texture that is bound, and nothing is bound here, so these queries count
    // on the upload and setAliasTexParameters leaving this texture bound.
    gl().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    texture->setAliasTexParameters();
    gl().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);

    const uint8_t patch[4] = {1, 2, 3, 4};
    // Replaces one texel at x = 2, y = 1, the last of the picture. It starts at byte (1 * 3 + 2) *
    // 4 = 20, and the first texel is compared too, to show that the rest stays.
    EXPECT_TRUE(texture->updateWithData(patch, 2, 1, 1, 1));
    const std::vector<uint8_t> pixels = test::readTexture(texture->getName(), kW, kH);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 20, pixels.end()), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(Texture2DTest, MipmappedImageUploadsEveryLevelInItsOwnFormat) {
    test::ImagePtr image = test::loadImage("v2_rgba8888_mips.pvr");
    ASSERT_GT(image->getNumberOfMipmaps(), 1);
    TexturePtr texture(new Texture2D());
    // The requested RGB565 is not applied: an image with mipmaps is uploaded in the format it was
    // loaded in, as the next check shows.
    EXPECT_TRUE(texture->initWithImage(image.get(), PF::RGB565));
    EXPECT_EQ(texture->getPixelFormat(), image->getRenderFormat());
    EXPECT_TRUE(texture->hasMipmaps());
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    GLint filter = 0;
    // Bound explicitly, as the queries below read the bound texture.
    GL::bindTexture2D(texture->getName());
    gl().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    // With mipmaps the minifying filter names a level choice too. Switching to aliased sampling
    // below changes the filter within a level and keeps the choice of the nearest level.
    EXPECT_EQ(filter, GL_LINEAR_MIPMAP_NEAREST);
    texture->setAliasTexParameters();
    gl().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST_MIPMAP_NEAREST);
}

// DDS textures: with S3TC the blocks go to the driver and draw like the
// software decode; without S3TC the image is decoded and the compressed rows
// refuse uploads.
TEST_F(Texture2DTest, S3TCTexturesUploadCompressedOrDecoded) {
    const struct {
        const char* file;
        PF format;
    } files[] = {{"random_dxt1.dds", PF::S3TC_DXT1}, {"random_dxt3.dds", PF::S3TC_DXT3},
                 {"random_dxt5.dds", PF::S3TC_DXT5}};
    const int tolerance[4] = {12, 5, 12, 1};  // the decoder's rounding against the driver's
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        // A fresh configuration has read no extensions: no S3TC.
        Configuration::destroyInstance();
        // Whether the blocks are kept or decoded is settled when the image is loaded, so this load
        // has to come before gatherGPUInfo and the compressed one after it. The decoded image
        // stays RGBA8888 whatever the configuration says later.
        test::ImagePtr decoded = test::loadImage(f.file);
        EXPECT_EQ(decoded->getRenderFormat(), PF::RGBA8888);
        TexturePtr refused(new Texture2D());
        EXPECT_FALSE(refused->initWithData(decoded->getData(), 16, f.format, 4, 4, Size()));

        // getInstance makes a new configuration after the destroy above, and this call reads the
        // driver's extensions into it.
        Configuration::getInstance()->gatherGPUInfo();
        ASSERT_TRUE(Configuration::getInstance()->supportsS3TC());
        test::ImagePtr compressed = test::loadImage(f.file);
        ASSERT_EQ(compressed->getRenderFormat(), f.format);
        EXPECT_TRUE(compressed->isCompressed());

        TexturePtr gpu(new Texture2D());
        TexturePtr soft(new Texture2D());
        gpu->setAliasTexParameters();
        soft->setAliasTexParameters();
        EXPECT_TRUE(gpu->initWithImage(compressed.get()));
        EXPECT_TRUE(soft->initWithImage(decoded.get()));
        ASSERT_NE(gpu->getName(), 0u);
        EXPECT_EQ(gpu->getPixelFormat(), f.format);
        EXPECT_EQ(soft->getPixelFormat(), PF::RGBA8888);
        const int w = compressed->getWidth(), h = compressed->getHeight();
        const std::vector<uint8_t> a = test::readTexture(gpu->getName(), w, h);
        const std::vector<uint8_t> b = test::readTexture(soft->getName(), w, h);
        ASSERT_EQ(a.size(), b.size());
        int bad = 0;
        // Counts the channel values outside the tolerance, so a bad decode gives one failure per
        // file and not one for every byte.
        for (size_t i = 0; i < a.size(); ++i) bad += std::abs(int(a[i]) - int(b[i])) > tolerance[i % 4];
        EXPECT_EQ(bad, 0);
        // The compressed texture is not blank.
        int nonzero = 0;
        for (uint8_t v : a) nonzero += v != 0;
        // Opaque black already has a quarter of its bytes non-zero, the alpha ones. Only more than
        // a quarter proves that some colour was drawn.
        EXPECT_GT(nonzero, int(a.size()) / 4);
    }
}

// ETC1 blocks of an 8 x 8 picture: any eight bytes are a valid block.
std::vector<uint8_t> etc1Blocks() {
    // 8 x 8 pixels are four blocks of 4 x 4, at 8 bytes each: 32 bytes.
    std::vector<uint8_t> blocks(4 * 8);
    // A fixed pattern, the same on every run, cut to a byte: the first is 11, the eighth 7 * 37 +
    // 11 = 270, stored as 14. As 37 is odd, no two of the 32 bytes are equal.
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = uint8_t(i * 37 + 11);
    return blocks;
}

// Stores v low byte first. It overwrites and does not grow the vector, so at + 4 must lie within
// it.
void putLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The blocks in a version-3 PVR file (one level, no metadata) and in a PKM file.
std::vector<uint8_t> etc1Pvr(const std::vector<uint8_t>& blocks) {
    // The header is 52 bytes and starts as zeros, so fields not written below stay 0. That
    // includes the metadata size at offset 48, which puts the blocks right after the header.
    std::vector<uint8_t> file(52, 0);
    std::memcpy(file.data(), "PVR\x03", 4);
    putLE32(file, 8, 6);  // ETC1
    // Height at 24 and width at 28; the loop below sets depth, surfaces, faces and mipmap levels
    // to one each.
    putLE32(file, 24, 8);
    putLE32(file, 28, 8);
    for (size_t field : {32u, 36u, 40u, 44u}) putLE32(file, field, 1);
    file.insert(file.end(), blocks.begin(), blocks.end());
    return file;
}

std::vector<uint8_t> etc1Pkm(const std::vector<uint8_t>& blocks) {
    // A 16-byte header whose 16-bit numbers are high byte first, unlike PVR's: the padded width
    // and height, then the real ones, all 8.
    std::vector<uint8_t> file = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 8, 0, 8, 0, 8, 0, 8};
    file.insert(file.end(), blocks.begin(), blocks.end());
    return file;
}

// ETC1 files: without the driver's ETC1 the engine decodes them to RGB888;
// with it the blocks go to the driver and draw like the engine's decode.
TEST_F(Texture2DTest, Etc1TexturesUploadCompressedOrDecoded) {
    const std::vector<uint8_t> blocks = etc1Blocks();
    std::vector<uint8_t> rgb(8 * 8 * 3);
    // The reference picture, 3 bytes a pixel and 24 a row; 0 means success. Both files wrap the
    // same blocks, so one reference serves for both.
    ASSERT_EQ(decodeETC1Image(blocks.data(), rgb.data(), 8, 8, 3, 8 * 3), 0);
    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } files[] = {{"pvr", etc1Pvr(blocks)}, {"pkm", etc1Pkm(blocks)}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        Configuration::destroyInstance();  // no extensions read: no ETC1
        bool ok = false;
        test::ImagePtr decoded = test::decodeImage(f.file, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(decoded->getRenderFormat(), PF::RGB888);
        // Exact equality, since no driver and no rounding comes between the two decodes.
        EXPECT_EQ(test::imageBytes(*decoded), rgb);
        TexturePtr refused(new Texture2D());
        EXPECT_FALSE(refused->initWithData(blocks.data(), ssize_t(blocks.size()), PF::ETC, 8, 8, Size()));

        Configuration::getInstance()->gatherGPUInfo();
        if (!Configuration::getInstance()->supportsETC()) {
            // Counted as a failure and not a skip, so that a context without ETC1 cannot pass
            // unnoticed; continue still checks the software path of the other file.
            ADD_FAILURE() << "the test's GL context reports no ETC1: the compressed path is not checked";
            continue;
        }
        test::ImagePtr compressed = test::decodeImage(f.file, ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(compressed->getRenderFormat(), PF::ETC);
        EXPECT_TRUE(compressed->isCompressed());
        EXPECT_FALSE(compressed->hasAlpha());
        // The kept data is the 32 bytes of blocks alone, with the file's header removed.
        EXPECT_EQ(test::imageBytes(*compressed), blocks);

        TexturePtr gpu(new Texture2D());
        gpu->setAliasTexParameters();
        ASSERT_TRUE(gpu->initWithImage(compressed.get()));
        EXPECT_EQ(gpu->getPixelFormat(), PF::ETC);
        const std::vector<uint8_t> drawn = test::readTexture(gpu->getName(), 8, 8);
        ASSERT_EQ(drawn.size(), size_t(8 * 8 * 4));
        int bad = 0;
        for (size_t p = 0; p < 64; ++p) {
            // The read-back has 4 bytes a pixel and the reference 3, hence the two strides: green
            // of pixel 10 is byte 41 in one and 31 in the other. A difference of 1 is allowed for
            // the driver's rounding.
            for (size_t c = 0; c < 3; ++c) bad += std::abs(int(drawn[p * 4 + c]) - int(rgb[p * 3 + c])) > 1;
            // ETC1 carries no alpha, so each pixel must read back opaque.
            bad += drawn[p * 4 + 3] != 255;
        }
        EXPECT_EQ(bad, 0);
    }
}

}  // namespace
}  // namespace ge
