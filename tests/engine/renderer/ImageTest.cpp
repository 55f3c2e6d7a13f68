// Image: detection, unwrapping, the library-decoded kinds (PNG, JPEG, TIFF,
// WebP) and raw pixels.
#include "renderer/Image.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "renderer/ImageCodecs.h"

namespace ge {
namespace {

using test::decodeImage;
using test::ImagePtr;
using test::imageBytes;
using test::loadImage;
using test::readImageFile;
using PF = Texture2D::PixelFormat;
using Format = Image::Format;

using ImageDecodeTest = test::ImageTest;

// The straight RGBA pixels of rgba.png and rgba.webp (4 x 3).
const std::vector<uint8_t> kRGBA = {
    255, 0,   0,   255, 0,   255, 0,   255, 0,  0,  255, 255, 255, 255, 255, 255,
    200, 100, 50,  128, 255, 255, 255, 0,   10, 20, 30,  64,  255, 128, 0,   255,
    0,   0,   0,   255, 1,   2,   3,   4,   250, 250, 250, 250, 128, 128, 128, 128,
};

// Builds the expected pixels with the formula colour x (alpha + 1) >> 8. Adding one makes alpha
// 255 an exact identity (v x 256 >> 8 = v), while alpha 0 gives 0 for any byte. Small values
// vanish: (1, 2, 3) at alpha 4 becomes (0, 0, 0). The vector is taken by value, so kRGBA stays
// straight, and its size must be a multiple of 4.
std::vector<uint8_t> premultiplied(std::vector<uint8_t> rgba) {
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) rgba[i + c] = uint8_t((rgba[i + c] * (rgba[i + 3] + 1)) >> 8);
    return rgba;
}

TEST_F(ImageDecodeTest, NewImageIsEmpty) {
    ImagePtr image(new Image());
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getDataLen(), 0);
    EXPECT_EQ(image->getWidth(), 0);
    EXPECT_EQ(image->getFileType(), Format::UNKNOWN);
    EXPECT_EQ(image->getRenderFormat(), PF::NONE);
    EXPECT_EQ(image->getNumberOfMipmaps(), 0);
    // The one default that is not zero or empty: an image without pixels reports premultiplied
    // alpha, so the flag means nothing before a load has succeeded.
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_TRUE(image->getFilePath().empty());
}

// Detection looks at the leading bytes only: each buffer is detected as its
// kind even when too short to decode.
TEST_F(ImageDecodeTest, DetectsKindByLeadingBytes) {
    // The two versions are told apart by where their mark stands: version 2 has it at byte 44,
    // near the end of its 52-byte header, version 3 at the very start.
    std::vector<uint8_t> pvr2(52, 0);
    std::memcpy(pvr2.data() + 44, "PVR!", 4);
    std::vector<uint8_t> pvr3(52, 0);
    std::memcpy(pvr3.data(), "PVR\x03", 4);
    // A header alone: the stored size 8 x 4, then the visible size 7 x 3, as big-endian 16-bit
    // values. No block data follows, so decoding fails after detection.
    const std::vector<uint8_t> pkm = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 8, 0, 4, 0, 7, 0, 3};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Format kind;
    } cases[] = {
        {"PNG signature and one byte", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, Format::PNG},
        {"PNG signature alone", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, Format::UNKNOWN},
        {"JPEG in 5 bytes", {0xFF, 0xD8, 0xFF, 0xE0, 0}, Format::JPG},
        {"JPEG in 4 bytes", {0xFF, 0xD8, 0xFF, 0xE0}, Format::UNKNOWN},
        {"TIFF little-endian", {'I', 'I', 0x2A, 0, 0}, Format::TIFF},
        {"TIFF big-endian", {'M', 'M', 0, 0x2A, 0}, Format::TIFF},
        {"WebP", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0}, Format::WEBP},
        {"RIFF of another kind", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0}, Format::UNKNOWN},
        {"PVR version 2", pvr2, Format::PVR},
        {"PVR version 3", pvr3, Format::PVR},
        {"PVR version 3 in 51 bytes", std::vector<uint8_t>(pvr3.begin(), pvr3.end() - 1), Format::UNKNOWN},
        {"PKM", pkm, Format::ETC},
        {"DDS", {'D', 'D', 'S', ' '}, Format::S3TC},
        {"DDS in 3 bytes", {'D', 'D', 'S'}, Format::UNKNOWN},
        {"KTX", {0xAB, 'K', 'T', 'X'}, Format::ATITC},
    };
    // Several cases come in pairs around a minimum length: 9 bytes against 8 for PNG, 5 against 4
    // for JPEG, 4 against 3 for DDS, 52 against 51 for PVR version 3. The shorter one of each pair
    // must stay UNKNOWN although its signature is whole or nearly so.
    for (const Case& c : cases) {
        // Starts as true so that the check below passes only if the decode really reported
        // failure.
        bool ok = true;
        ImagePtr image = decodeImage(c.bytes, ok);
        EXPECT_FALSE(ok) << c.what;
        // The detected kind stays readable after a failed decode.
        EXPECT_EQ(image->getFileType(), c.kind) << c.what;
    }
}

// Each call breaks one condition alone: a null pointer with a positive length, then a valid
// pointer with length 0.
TEST_F(ImageDecodeTest, NullOrEmptyDataFails) {
    ImagePtr image(new Image());
    const unsigned char byte = 0;
    EXPECT_FALSE(image->initWithImageData(nullptr, 10));
    EXPECT_FALSE(image->initWithImageData(&byte, 0));
}

TEST_F(ImageDecodeTest, PngRgbaIsPremultiplied) {
    ImagePtr image = loadImage("rgba.png");
    EXPECT_EQ(image->getFileType(), Format::PNG);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_EQ(image->getWidth(), 4);
    EXPECT_EQ(image->getHeight(), 3);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_FALSE(image->isCompressed());
    std::vector<uint8_t> pixels = imageBytes(*image);
    // Compares all 12 pixels, including the white one at alpha 0, whose colour is lost here but
    // kept in the WebP test.
    EXPECT_EQ(pixels, premultiplied(kRGBA));
    // (200, 100, 50) at alpha 128, multiplied by 129 / 256.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 16, pixels.begin() + 20), (std::vector<uint8_t>{100, 50, 25, 128}));
}

// Each colour type gives its render format; only RGBA is premultiplied.
TEST_F(ImageDecodeTest, PngColourTypes) {
    struct Case {
        const char* file;
        PF format;
        int width, height;
        std::vector<uint8_t> pixels;
        bool premultiplied;
    } cases[] = {
        {"rgb.png", PF::RGB888, 3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90}, false},
        {"grey.png", PF::I8, 4, 2, {0, 85, 170, 255, 1, 2, 3, 4}, false},
        {"grey1.png", PF::I8, 8, 2,
         {255, 0, 255, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 255, 0, 255}, false},
        {"grey_alpha.png", PF::AI88, 3, 2, {10, 255, 20, 128, 30, 0, 40, 64, 50, 255, 60, 1}, false},
        // Palette red (alpha 0), green (alpha 128), blue (no entry: opaque).
        {"palette_trns.png", PF::RGBA8888, 4, 1, {0, 0, 0, 0, 0, 128, 0, 128, 0, 0, 255, 255, 0, 128, 0, 128}, true},
        // 16-bit samples keep their high bytes.
        {"rgb16.png", PF::RGB888, 2, 1, {0x12, 0x34, 0x56, 0xFF, 0x00, 0x80}, false},
    };
    // The pixel lists also fix the layout: rows follow each other without padding, so 3 x 2 RGB is
    // exactly 18 bytes. One-bit grey is widened to a byte per pixel, 0 or 255. Grey with alpha
    // stays straight: 20 at alpha 128 remains 20. In the palette image, green 255 at alpha 128
    // becomes 255 x 129 >> 8 = 128.
    for (const Case& c : cases) {
        ImagePtr image = loadImage(c.file);
        EXPECT_EQ(image->getRenderFormat(), c.format) << c.file;
        EXPECT_EQ(image->getWidth(), c.width) << c.file;
        EXPECT_EQ(image->getHeight(), c.height) << c.file;
        EXPECT_EQ(imageBytes(*image), c.pixels) << c.file;
        EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiplied) << c.file;
    }
}

TEST_F(ImageDecodeTest, InterlacedPngMatchesItsPixels) {
    ImagePtr image = loadImage("interlaced.png");
    EXPECT_EQ(image->getRenderFormat(), PF::RGB888);
    // Interlaced rows arrive spread over several passes, so a mistake in putting them together
    // would move pixels; the raw samples file shows where each belongs.
    EXPECT_EQ(imageBytes(*image), readImageFile("rgb8x8.rgb"));
}

// The PNG file `png` with an sBIT chunk of `bits` (one per colour channel)
// after its header.
std::vector<uint8_t> withSignificantBits(std::vector<uint8_t> png, std::vector<uint8_t> bits) {
    // A chunk starts with its data length, big-endian and not counting the type. Filling just the
    // lowest length byte suits the three-entry lists used here.
    std::vector<uint8_t> chunk = {0, 0, 0, uint8_t(bits.size()), 's', 'B', 'I', 'T'};
    chunk.insert(chunk.end(), bits.begin(), bits.end());
    // The checksum covers the type and the data but not the length, hence the skip of 4 bytes. A
    // wrong value would make the chunk invalid and the test would no longer reach the sBIT
    // handling.
    const uLong crc = crc32(0, chunk.data() + 4, uInt(chunk.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(uint8_t(crc >> shift));
    // The 33 bytes are 8 of signature plus 25 of header chunk: length 4, type 4, data 13, checksum
    // 4. The chunk has to come before the image data to count.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // signature and header: 33 bytes
    return png;
}

// An 8-bit RGB file, not interlaced, with significant bits 5, 6, 5 holds
// RGB565 pixels expanded as the GL expands them: it is read back into
// exactly those words. Other significant bits, none, or an interlaced file
// read as RGB888.
TEST_F(ImageDecodeTest, PngOfSignificantBits565ReadsAsRgb565Words) {
    // Every level of each channel: red and blue 0-31 (blue falling), green 0-63.
    std::vector<uint16_t> words;
    std::vector<uint8_t> samples;
    // Scales a level to 0-255, rounding to nearest by adding half the divisor. Level 1 of 31 gives
    // (255 + 15) / 31 = 8 and level 1 of 63 gives (255 + 31) / 63 = 4. Distinct levels get
    // distinct bytes, so the original word can be recovered.
    auto expand = [](int q, int max) { return uint8_t((q * 255 + max / 2) / max); };
    // Pixel 33, for example, has r = 1, g = 33, b = 30, which packs to 0x0C3E. Blue runs against
    // red so that swapped channels would be noticed.
    for (int i = 0; i < 64; ++i) {
        const int r = i % 32, g = i, b = 31 - i % 32;
        words.push_back(uint16_t(r << 11 | g << 5 | b));
        for (uint8_t v : {expand(r, 31), expand(g, 63), expand(b, 31)}) samples.push_back(v);
    }
    std::vector<uint8_t> rgb;
    // The 64 pixels are laid out as 16 x 4 with 3 channels.
    ASSERT_TRUE(encodePNG(samples.data(), 16, 4, 3, rgb));
    std::vector<uint8_t> words565;
    // Words are expected low byte first: 0x0C3E becomes 3E 0C.
    for (uint16_t w : words) words565.insert(words565.end(), {uint8_t(w), uint8_t(w >> 8)});

    const struct {
        const char* what;
        std::vector<uint8_t> file;
        PF format;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {"5-6-5", withSignificantBits(rgb, {5, 6, 5}), PF::RGB565, words565},
        {"8-8-8", withSignificantBits(rgb, {8, 8, 8}), PF::RGB888, samples},
        {"5-5-5", withSignificantBits(rgb, {5, 5, 5}), PF::RGB888, samples},
        {"no sBIT", rgb, PF::RGB888, samples},
        {"interlaced 5-6-5", withSignificantBits(readImageFile("interlaced.png"), {5, 6, 5}), PF::RGB888,
         readImageFile("rgb8x8.rgb")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        ImagePtr image = decodeImage(c.file, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(image->getRenderFormat(), c.format);
        EXPECT_FALSE(image->hasAlpha());
        EXPECT_FALSE(image->hasPremultipliedAlpha());
        EXPECT_EQ(imageBytes(*image), c.pixels);
        // The length predicted from the file bytes must match the decoded one, so the prediction
        // has to make the same choice about sBIT and interlacing: 64 pixels take 128 bytes as
        // RGB565 but 192 as RGB888.
        EXPECT_EQ(Image::predictDataLen(c.file.data(), ssize_t(c.file.size())), size_t(image->getDataLen()));
    }
}

// Gzip and the compressed texture container are unwrapped before detection.
TEST_F(ImageDecodeTest, WrappedDataDecodesLikeThePlainFile) {
    struct Case {
        const char* wrapped;
        const char* plain;
    } cases[] = {{"rgba.png.gz", "rgba.png"}, {"v2_rgba8888_mips.pvr.gez", "v2_rgba8888_mips.pvr"}};
    // The plain file serves as the reference, so the comparison covers kind, format, level count
    // and every byte of the data. The second pair has mipmaps, which shows that levels survive
    // unwrapping too.
    for (const Case& c : cases) {
        ImagePtr wrapped = loadImage(c.wrapped);
        ImagePtr plain = loadImage(c.plain);
        EXPECT_EQ(wrapped->getFileType(), plain->getFileType()) << c.wrapped;
        EXPECT_EQ(wrapped->getRenderFormat(), plain->getRenderFormat()) << c.wrapped;
        EXPECT_EQ(wrapped->getNumberOfMipmaps(), plain->getNumberOfMipmaps()) << c.wrapped;
        EXPECT_EQ(imageBytes(*wrapped), imageBytes(*plain)) << c.wrapped;
    }
}

// A plain compressed container of `payload` (version 0, zlib).
std::vector<uint8_t> gezContainer(const std::vector<uint8_t>& payload) {
    // compressBound gives the worst case, so the buffer is large enough whatever the payload.
    // compress then lowers packedLen to the real length, and the resize after it trims the unused
    // tail.
    uLongf packedLen = compressBound(uLong(payload.size()));
    std::vector<uint8_t> out(16 + packedLen);
    EXPECT_EQ(compress(out.data() + 16, &packedLen, payload.data(), uLong(payload.size())), Z_OK);
    out.resize(16 + packedLen);
    std::memcpy(out.data(), "GEZ!", 4);
    const uint32_t size = uint32_t(payload.size());
    // The unpacked size is stored big-endian in bytes 12 to 15: a payload of 84 bytes gives 00 00
    // 00 54. The bytes between the mark and this field keep the zeros from the vector's
    // construction.
    for (int i = 0; i < 4; ++i) out[12 + i] = uint8_t(size >> (24 - 8 * i));
    return out;
}

// A PVR in the container keeps the inflated buffer as its data; a PVR that
// fails in its level walk gives the buffer back whole, for the next reader.
TEST_F(ImageDecodeTest, ContainedPvrFailingInItsLevelWalkLeavesTheBufferToTheNextReader) {
    // Version 2, 4 x 4 RGBA8888, declaring 32 bytes of levels: too few for
    // the first level's 64.
    std::vector<uint8_t> pvr(52 + 32, 0x5A);
    // Writes a header field low byte first. It holds a reference to pvr and indexes it anew on
    // each call, so it stays usable after the resize further down.
    const auto le32 = [&pvr](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) pvr[at + i] = uint8_t(v >> (8 * i));
    };
    // The fields set are header size, height, width, pixel type and data length. The rest of the
    // header keeps the filler 0x5A, and the second decode below succeeds with it in place.
    le32(0, 52);
    le32(4, 4);
    le32(8, 4);
    le32(16, 0x12);
    le32(20, 32);
    std::memcpy(pvr.data() + 44, "PVR!", 4);
    bool ok = true;
    ImagePtr image = decodeImage(gezContainer(pvr), ok);
    EXPECT_FALSE(ok);
    // After the failure the image must expose neither a pointer nor a length, since the buffer it
    // had briefly taken over is no longer its own.
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getDataLen(), 0);

    // The same file with its levels whole decodes, and reloading the image
    // with another picture frees the kept buffer.
    le32(20, 64);
    // Appends 32 filler bytes so the file really holds the 64 bytes now declared. Growing the
    // field without the data would describe a file cut short.
    pvr.resize(52 + 64, 0x5A);
    image = decodeImage(gezContainer(pvr), ok);
    // ok was left false by the first decode, so this proves the second one set it.
    ASSERT_TRUE(ok);
    EXPECT_EQ(imageBytes(*image), std::vector<uint8_t>(64, 0x5A));
    // The temporary vector behind the pointer lives until the end of the full expression, so the
    // bytes are valid throughout the call.
    EXPECT_TRUE(image->initWithImageData(readImageFile("rgba.png").data(), ssize_t(readImageFile("rgba.png").size())));
    EXPECT_EQ(image->getFileType(), Format::PNG);
}

TEST_F(ImageDecodeTest, JpegDecodesNearItsColours) {
    ImagePtr image = loadImage("rgb.jpg");
    EXPECT_EQ(image->getFileType(), Format::JPG);
    EXPECT_EQ(image->getRenderFormat(), PF::RGB888);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    ASSERT_EQ(image->getWidth(), 16);
    ASSERT_EQ(image->getHeight(), 8);
    ASSERT_EQ(image->getDataLen(), 16 * 8 * 3);
    const unsigned char* p = image->getData();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x, p += 3) {
            // The left half is (200, 40, 40) and the right half (40, 40, 200). The edge at x = 8
            // coincides with a border between 8 x 8 JPEG blocks, and the tolerance of 6 covers
            // what lossy coding changes.
            const int expected[3] = {x < 8 ? 200 : 40, 40, x < 8 ? 40 : 200};
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], expected[c], 6) << x << "," << y;
        }
    }

    ImagePtr grey = loadImage("grey.jpg");
    EXPECT_EQ(grey->getRenderFormat(), PF::I8);
    // Grey stays at one byte per pixel instead of being widened to RGB; the length is checked
    // before the loop indexes the data.
    ASSERT_EQ(grey->getDataLen(), 64);
    for (int i = 0; i < 64; ++i) EXPECT_NEAR(grey->getData()[i], 100, 2);
}

// libtiff hands the pixels with alpha multiplied in.
TEST_F(ImageDecodeTest, TiffBothByteOrders) {
    ImagePtr image = loadImage("rgba.tif");
    EXPECT_EQ(image->getFileType(), Format::TIFF);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    std::vector<uint8_t> pixels = imageBytes(*image);
    ASSERT_EQ(pixels.size(), 3u * 2 * 4);
    const std::vector<uint8_t> opaque = {255, 0, 0, 255, 0, 0, 0, 0};
    // Pixel 0 is opaque red; pixel 1 has alpha 0, so its colour must be all zero.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 8), opaque);
    EXPECT_NEAR(pixels[10], 128, 1);  // blue 255 at alpha 128
    EXPECT_EQ(pixels[11], 128);
    // Byte 12 starts the second row of 3 pixels. These are opaque, so multiplying by alpha leaves
    // them exact.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 12, pixels.end()),
              (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255}));

    // This file has three channels in the other byte order, and still comes out as RGBA with alpha
    // 255 filled in.
    ImagePtr bigEndian = loadImage("rgb_mm.tif");
    EXPECT_EQ(imageBytes(*bigEndian), (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20,
                                                           30, 255, 40, 50, 60, 255, 70, 80, 90, 255}));
}

// WebP pixels come straight, hidden colours under alpha 0 included.
TEST_F(ImageDecodeTest, WebpIsStraightAlpha) {
    ImagePtr image = loadImage("rgba.webp");
    EXPECT_EQ(image->getFileType(), Format::WEBP);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    EXPECT_EQ(image->getWidth(), 4);
    EXPECT_EQ(image->getHeight(), 3);
    // The same straight pixels as in the PNG test, but compared without premultiplied(): white at
    // alpha 0 must stay (255, 255, 255, 0).
    EXPECT_EQ(imageBytes(*image), kRGBA);
}

TEST_F(ImageDecodeTest, RawDataIsCopiedWhenLongEnough) {
    std::vector<uint8_t> pixels(2 * 3 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    ImagePtr image(new Image());
    ASSERT_TRUE(image->initWithRawData(pixels.data(), ssize_t(pixels.size()), 2, 3, 8, true));
    // A different address shows that the image has its own copy, so the caller may free the source
    // afterwards.
    EXPECT_NE(image->getData(), pixels.data());
    EXPECT_EQ(imageBytes(*image), pixels);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());

    ImagePtr straight(new Image());
    // The length passed is a minimum, not the amount taken: 29 is declared, but 2 x 3 x 4 = 24
    // bytes are kept.
    ASSERT_TRUE(straight->initWithRawData(pixels.data(), ssize_t(pixels.size()) + 5, 2, 3, 8, false));
    EXPECT_FALSE(straight->hasPremultipliedAlpha());
    EXPECT_EQ(straight->getDataLen(), 24);

    struct Case {
        ssize_t length;
        int width, height;
    } refused[] = {{23, 2, 3}, {-1, 2, 3}, {24, 0, 3}, {24, 2, 0}, {24, -2, -3}};
    // The first case is one byte short of 24. The last has two negative sides whose product is
    // positive, so it would pass a check of the byte count alone; each side has to be tested by
    // itself.
    for (const Case& c : refused) {
        ImagePtr bad(new Image());
        EXPECT_FALSE(bad->initWithRawData(pixels.data(), c.length, c.width, c.height, 8))
            << c.length << " bytes for " << c.width << " x " << c.height;
        EXPECT_EQ(bad->getData(), nullptr);
    }
}

// A second load replaces the first one's content.
TEST_F(ImageDecodeTest, ReloadReplacesContent) {
    // Starts from a PVR with two levels and four bytes per pixel, so that stale state would be
    // visible: a level count left over would describe levels of the earlier picture. Afterwards
    // there are no mipmaps and 4 x 2 x 1 = 8 bytes.
    ImagePtr image = loadImage("v2_pvrtc4.pvr");
    const std::vector<uint8_t> bytes = readImageFile("grey.png");
    ASSERT_TRUE(image->initWithImageData(bytes.data(), ssize_t(bytes.size())));
    EXPECT_EQ(image->getRenderFormat(), PF::I8);
    EXPECT_EQ(image->getNumberOfMipmaps(), 0);
    EXPECT_EQ(image->getDataLen(), 8);
}

TEST_F(ImageDecodeTest, FilesAreReadByFullPath) {
    ImagePtr image(new Image());
    const std::string path = test::imagePath("grey.png");
    ASSERT_TRUE(image->initWithImageFileThreadSafe(path));
    // The path is kept exactly as it was given.
    EXPECT_EQ(image->getFilePath(), path);
    EXPECT_EQ(image->getRenderFormat(), PF::I8);

    ImagePtr missing(new Image());
    EXPECT_FALSE(missing->initWithImageFileThreadSafe(test::imagePath("no-such-file.png")));
}

}  // namespace
}  // namespace ge
