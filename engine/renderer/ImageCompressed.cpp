// ETC1 in PKM, S3TC in DDS, ATITC in KTX, and TGA. ETC1, S3TC and ATITC are
// kept compressed when the GPU supports them and decoded otherwise (ETC1 to
// RGB888, the others to RGBA8888). These kinds carry
// straight (not premultiplied) alpha.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/PagedBlock.h"
#include "gl/Configuration.h"
#include "renderer/ATITCDecoder.h"
#include "renderer/ByteOrder.h"
#include "renderer/ETC1Decoder.h"
#include "renderer/Image.h"
#include "renderer/S3TCDecoder.h"
#include "renderer/TGALoader.h"

namespace ge {

// One level of a block-compressed file.
struct BlockLevel {
    uint32_t width, height;  // at least 1
    // Counted from the first block of level 0; the offsets include any gap between levels.
    size_t encodedOffset, encodedSize;
    // The place of the level in one RGBA8888 buffer that holds all levels without gaps.
    size_t decodedOffset, decodedSize;
};

namespace {

using PF = Texture2D::PixelFormat;

constexpr size_t kDDSHeaderSize = 128;
constexpr size_t kKTXHeaderSize = 64;

// Zero would give empty levels, and the upper limit keeps the size products below within range.
// The values come straight from file headers.
bool validSize(uint32_t width, uint32_t height) {
    return width > 0 && height > 0 && width <= uint32_t(Image::kMaxDimension) &&
           height <= uint32_t(Image::kMaxDimension);
}


// The levels of a block-compressed file of up to `count` levels: each the
// size of the last halved (at least 1), ending after the first 1 x 1 level.
// `gap` bytes separate one level's blocks from the next one's. False when a
// level's blocks pass `available`.
bool planBlockLevels(uint32_t width, uint32_t height, uint32_t count, size_t blockBytes, size_t gap,
                     size_t available, BlockLevel* levels, int& levelCount) {
    levelCount = 0;
    size_t encoded = 0;
    size_t decoded = 0;
    uint32_t w = width;
    uint32_t h = height;
    for (uint32_t i = 0; i < count; ++i) {
        // The caller must provide room for `count` entries; both callers refuse counts above
        // kMaxMipmaps first. A count of at least 1 also guarantees the one level that
        // takeBlockLevels needs.
        BlockLevel& level = levels[levelCount++];
        // The shorter side reaches 0 while the longer one is still being halved: 10 x 6 goes on to
        // 5 x 3, 2 x 1 and then 1 x 0, which is stored as 1 x 1.
        level.width = std::max<uint32_t>(w, 1);
        level.height = std::max<uint32_t>(h, 1);
        level.encodedOffset = encoded;
        // Blocks cover 4 x 4 pixels and partial ones count whole. At 8 bytes a block, 10 x 6 takes
        // 3 x 2 blocks, or 48 bytes, and the next level, 5 x 3, takes 2 x 1 blocks, or 16 bytes.
        level.encodedSize = size_t((level.width + 3) / 4) * size_t((level.height + 3) / 4) * blockBytes;
        level.decodedOffset = decoded;
        level.decodedSize = size_t(level.width) * size_t(level.height) * 4;
        // The first test keeps the subtraction in the second from wrapping below zero. The gap is
        // added only afterwards, so the last level needs no gap behind it.
        if (level.encodedSize > available || encoded > available - level.encodedSize) return false;
        encoded += level.encodedSize + gap;
        decoded += level.decodedSize;
        // Tests the sizes before halving, so the 1 x 1 level is included and a larger `count` adds
        // nothing after it.
        if (w < 2 && h < 2) break;
        w /= 2;
        h /= 2;
    }
    return true;
}

}  // namespace

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen) {
    const uint32_t width = getPKMWidth(data);
    const uint32_t height = getPKMHeight(data);
    if (width == 0 || height == 0) return false;
    const size_t encodedSize = size_t((width + 3) / 4) * size_t((height + 3) / 4) * 8;
    // detectFormat has already made sure of a whole PKM header, so the subtraction cannot go below
    // zero.
    if (encodedSize > size_t(dataLen) - kPKMHeaderSize) {
        log("Image: the PKM data is too short for %u x %u pixels", width, height);
        return false;
    }
    if (Configuration::getInstance()->supportsETC()) {
        // Copies just the blocks the size calls for; bytes after them are dropped. No mipmap entry
        // is made on either path, as the file has a single level.
        if (!copyData(data + kPKMHeaderSize, encodedSize)) return false;
        _width = int(width);
        _height = int(height);
        _renderFormat = PF::ETC;
        _hasPremultipliedAlpha = false;
        return true;
    }
    // ETC1 has no alpha, so three bytes a pixel are enough: 10 x 6 pixels decode to 180 bytes,
    // with rows of 30.
    const size_t size = size_t(width) * size_t(height) * 3;
    _data = static_cast<unsigned char*>(allocatePagedBlock(size));
    if (_data == nullptr) return false;
    if (decodeETC1Image(data + kPKMHeaderSize, _data, width, height, 3, width * 3) != 0) {
        freePagedBlock(_data);
        // Nulled so that releaseContent does not free the block a second time. _dataLen is set
        // only after a good decode, because countContent also runs after a failed load.
        _data = nullptr;
        return false;
    }
    _dataLen = ssize_t(size);
    _width = int(width);
    _height = int(height);
    _renderFormat = PF::RGB888;
    _hasPremultipliedAlpha = false;
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen) {
    // Detection asked for only four bytes, so the header's length has to be checked before its
    // fields are read.
    if (size_t(dataLen) < kDDSHeaderSize) {
        log("Image: the DDS file is shorter than its header");
        return false;
    }
    // The DDS header stores the height before the width.
    const uint32_t height = readLE32(data + 12);
    const uint32_t width = readLE32(data + 16);
    // A DDS file without mipmaps may give 0 here; it still has its one main level.
    const uint32_t count = std::max<uint32_t>(readLE32(data + 28), 1);
    const unsigned char* code = data + 84;

    S3TCDecodeFlag kind;
    PF compressedFormat;
    if (std::memcmp(code, "DXT1", 4) == 0) {
        kind = S3TCDecodeFlag::DXT1;
        compressedFormat = PF::S3TC_DXT1;
    } else if (std::memcmp(code, "DXT3", 4) == 0) {
        kind = S3TCDecodeFlag::DXT3;
        compressedFormat = PF::S3TC_DXT3;
    } else if (std::memcmp(code, "DXT5", 4) == 0) {
        kind = S3TCDecodeFlag::DXT5;
        compressedFormat = PF::S3TC_DXT5;
    } else {
        log("Image: the DDS file holds no DXT1, DXT3 or DXT5 data");
        return false;
    }
    if (!validSize(width, height) || count > uint32_t(kMaxMipmaps)) {
        log("Image: DDS size %u x %u or level count %u is out of range", width, height, count);
        return false;
    }
    const unsigned char* blocks = data + kDDSHeaderSize;
    const size_t blocksLen = size_t(dataLen) - kDDSHeaderSize;
    BlockLevel levels[kMaxMipmaps];
    int levelCount = 0;
    // DXT1 blocks take 8 bytes; DXT3 and DXT5 add 8 bytes of alpha to each. The levels follow one
    // another directly, so the gap is 0.
    if (!planBlockLevels(width, height, count, kind == S3TCDecodeFlag::DXT1 ? 8 : 16, 0, blocksLen, levels,
                         levelCount)) {
        log("Image: the DDS data is shorter than its levels");
        return false;
    }

    return takeBlockLevels(width, height, blocks, blocksLen, levels, levelCount,
                           Configuration::getInstance()->supportsS3TC(), compressedFormat,
                           [kind](const unsigned char* encoded, unsigned char* out, int w, int h) {
                               decodeS3TC(encoded, out, w, h, kind);
                           });
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen) {
    if (size_t(dataLen) < kKTXHeaderSize) {
        log("Image: the KTX file is shorter than its header");
        return false;
    }
    const uint32_t glFormat = readLE32(data + 28);
    const uint32_t width = readLE32(data + 36);
    const uint32_t height = readLE32(data + 40);
    const uint32_t count = readLE32(data + 56);
    const uint32_t keyValueLen = readLE32(data + 60);

    ATITCDecodeFlag kind;
    PF compressedFormat;
    // The two kinds with alpha use 16 bytes a block; ATC_RGB has no alpha half and drops this to
    // 8.
    size_t blockBytes = 16;
    switch (glFormat) {
        case 0x87EE:
            kind = ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA;
            compressedFormat = PF::ATC_INTERPOLATED_ALPHA;
            break;
        case 0x8C93:
            kind = ATITCDecodeFlag::ATC_EXPLICIT_ALPHA;
            compressedFormat = PF::ATC_EXPLICIT_ALPHA;
            break;
        case 0x8C92:
            kind = ATITCDecodeFlag::ATC_RGB;
            compressedFormat = PF::ATC_RGB;
            blockBytes = 8;
            break;
        default:
            log("Image: the KTX file holds no ATC data (format 0x%x)", glFormat);
            return false;
    }
    // Unlike the DDS reader, this one refuses a level count of 0. The upper limit protects the
    // fixed array of levels below.
    if (!validSize(width, height) || count < 1 || count > uint32_t(kMaxMipmaps)) {
        log("Image: KTX size %u x %u or level count %u is out of range", width, height, count);
        return false;
    }
    // The levels start after the key-value data and the first level's size.
    if (size_t(dataLen) < kKTXHeaderSize + 4 || keyValueLen > size_t(dataLen) - kKTXHeaderSize - 4) {
        log("Image: the KTX key-value data passes the end of the file");
        return false;
    }
    // Skips the header, the key-value data and the four bytes of the first level's size: with 24
    // bytes of key-value data the blocks start at 92. The check above keeps this within the file.
    const size_t start = kKTXHeaderSize + keyValueLen + 4;
    const unsigned char* blocks = data + start;
    const size_t blocksLen = size_t(dataLen) - start;
    BlockLevel levels[kMaxMipmaps];
    int levelCount = 0;
    // The gap of 4 steps over the size field in front of each later level. Those fields are not
    // read; the sizes are worked out from the dimensions.
    if (!planBlockLevels(width, height, count, blockBytes, 4, blocksLen, levels, levelCount)) {
        log("Image: the KTX data is shorter than its levels");
        return false;
    }

    return takeBlockLevels(width, height, blocks, blocksLen, levels, levelCount,
                           Configuration::getInstance()->supportsATITC(), compressedFormat,
                           [kind](const unsigned char* encoded, unsigned char* out, int w, int h) {
                               decodeATITC(encoded, out, w, h, kind);
                           });
}

bool Image::takeBlockLevels(uint32_t width, uint32_t height, const unsigned char* blocks, size_t blocksLen,
                            const BlockLevel* levels, int levelCount, bool gpuTakesIt, PF compressedFormat,
                            const std::function<void(const unsigned char*, unsigned char*, int, int)>& decode) {
    _width = int(width);
    _height = int(height);
    _hasPremultipliedAlpha = false;
    if (gpuTakesIt) {
        // The whole range is copied, gaps included, so the planned encoded offsets hold in the
        // copy as well.
        if (!copyData(blocks, blocksLen)) return false;
        _renderFormat = compressedFormat;
        // The levels point into _data and _unpack stays false, so releaseContent frees one block
        // and no level by itself. The result of addMipmap can be ignored, as levelCount never
        // exceeds kMaxMipmaps.
        for (int i = 0; i < levelCount; ++i) addMipmap(_data + levels[i].encodedOffset, levels[i].encodedSize);
        return true;
    }
    const BlockLevel& last = levels[levelCount - 1];
    // The decoded levels are packed, so the end of the last one is the total. For 10 x 6 with all
    // four levels that is 240 + 60 + 8 + 4 = 312 bytes.
    const size_t size = last.decodedOffset + last.decodedSize;
    _data = static_cast<unsigned char*>(allocatePagedBlock(size));
    if (_data == nullptr) return false;
    // A pixel the decoder leaves unwritten then reads as transparent black instead of leftover
    // memory.
    std::memset(_data, 0, size);
    _dataLen = ssize_t(size);
    _renderFormat = PF::RGBA8888;
    for (int i = 0; i < levelCount; ++i) {
        const BlockLevel& level = levels[i];
        unsigned char* out = _data + level.decodedOffset;
        decode(blocks + level.encodedOffset, out, int(level.width), int(level.height));
        // Records a place inside the shared block; the level does not own it.
        addMipmap(out, level.decodedSize);
    }
    return true;
}

bool Image::initWithTGAData(TGAImage* tga) {
    PF format = PF::NONE;
    // Types 2 and 10 are true-colour, plain and run-length encoded; type 3 is plain greyscale. Any
    // other type or depth leaves the format at NONE and is refused.
    if (tga->type == 2 || tga->type == 10) {
        if (tga->pixelDepth == 32) format = PF::RGBA8888;
        if (tga->pixelDepth == 24) format = PF::RGB888;
        if (tga->pixelDepth == 16) format = PF::RGB5A1;
    } else if (tga->type == 3 && tga->pixelDepth == 8) {
        format = PF::I8;
    }
    if (format == PF::NONE) {
        log("Image: TGA images of type %d and depth %d are not supported", tga->type, tga->pixelDepth);
        std::free(tga->imageData);
        tga->imageData = nullptr;
        return false;
    }
    // The size is that of unpacked pixels, for run-length files too: 100 x 50 at 16 bits is 10000
    // bytes.
    const size_t size = size_t(tga->width) * size_t(tga->height) * size_t(tga->pixelDepth / 8);
    // The loader's buffer is released with std::free while an image frees paged blocks, so the
    // pixels must be copied and cannot be taken over.
    const bool copied = copyData(tga->imageData, size);
    std::free(tga->imageData);
    tga->imageData = nullptr;
    if (!copied) return false;
    _width = tga->width;
    _height = tga->height;
    _renderFormat = format;
    // detectFormat never reports TGA, so the type is still UNKNOWN until this point and stays so
    // when the load fails.
    _fileType = Format::TGA;
    _hasPremultipliedAlpha = false;
    return true;
}

}  // namespace ge
