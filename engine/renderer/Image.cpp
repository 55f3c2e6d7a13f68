/*
 * Turns file bytes or raw pixels into image content and manages the memory behind it. The file
 * loaders all lead to initWithImageData, which drops the old content, unwraps the bytes, picks one
 * reader by the detected kind and counts the result. While the reader runs, _unwrapped names the
 * inflated buffer, so that takeData can keep it instead of copying. _data, _dataBlock, _unwrapped
 * and the first level can refer to the same memory, so ownership is settled by comparing pointers
 * before a free.
 */
#include "renderer/Image.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/PagedBlock.h"
#include "base/ZipUtils.h"
#include "files/FileUtils.h"
#include "renderer/ETC1Decoder.h"
#include "renderer/TGALoader.h"

namespace ge {

namespace {

// Atomic because images are loaded and freed on several threads; each image adds and subtracts
// only its own _countedBytes.
std::atomic<int64_t> s_liveBytes{0};

// Pixels and unwrapped files live in paged blocks: a freed picture goes back
// to the system at once, whichever worker decoded it.
const ZipUtils::Allocator kPagedAllocator = {allocatePagedBlock, resizePagedBlock, freePagedBlock};

}  // namespace

int64_t Image::getLiveBytes() { return s_liveBytes.load(); }

Image::Image() = default;

Image::~Image() { releaseContent(); }

void Image::releaseContent() {
    // The unwrapped buffer of a load that runs stays with the load.
    unsigned char* block = _dataBlock ? _dataBlock : _data;
    if (block == _unwrapped) block = nullptr;
    // With _unpack each level owns a buffer. When _data is level 0's address the loop has already
    // freed it; otherwise _data still belongs to the packed copy, which needs a free of its own.
    // Without _unpack the levels only point into the one block.
    if (_unpack) {
        for (int i = 0; i < _numberOfMipmaps; ++i) freePagedBlock(_mipmaps[i].address);
        if (_numberOfMipmaps == 0 || _data != _mipmaps[0].address) freePagedBlock(block);
    } else {
        freePagedBlock(block);
    }
    _data = nullptr;
    _dataBlock = nullptr;
    _dataLen = 0;
    s_liveBytes -= _countedBytes;
    _countedBytes = 0;
    _width = 0;
    _height = 0;
    _unpack = false;
    _renderFormat = Texture2D::PixelFormat::NONE;
    for (auto& level : _mipmaps) level = MipmapInfo();
    _numberOfMipmaps = 0;
    _hasPremultipliedAlpha = true;
}

void Image::countContent() {
    int64_t bytes = _dataLen;
    if (_unpack) {
        bytes = 0;
        for (int i = 0; i < _numberOfMipmaps; ++i) bytes += _mipmaps[i].len;
        // Counts the packed copy only while it exists beside the decoded levels, by the same test
        // releaseContent uses.
        if (_numberOfMipmaps == 0 || _data != _mipmaps[0].address) bytes += _dataLen;
    }
    // Adds only the difference from the last count, so counting the same content twice changes
    // nothing.
    s_liveBytes += bytes - _countedBytes;
    _countedBytes = bytes;
}

bool Image::copyData(const unsigned char* bytes, size_t length) {
    // An empty copy still allocates one byte, so a null _data can only mean a failed allocation.
    // The old pointer is overwritten without a free, so the image must be empty here.
    _data = static_cast<unsigned char*>(allocatePagedBlock(length > 0 ? length : 1));
    if (_data == nullptr) return false;
    if (length > 0) std::memcpy(_data, bytes, length);
    _dataLen = ssize_t(length);
    return true;
}

bool Image::takeData(const unsigned char* bytes, size_t length) {
    if (_unwrapped && bytes >= _unwrapped && bytes + length <= _unwrapped + _unwrappedLen) {
        // The block's start is kept apart from _data, which may lie past a file header inside it;
        // the block must be freed by its start.
        _dataBlock = _unwrapped;
        _data = const_cast<unsigned char*>(bytes);
        _dataLen = ssize_t(length);
        return true;
    }
    return copyData(bytes, length);
}

bool Image::addMipmap(unsigned char* address, size_t len) {
    // The level only records the address; whether it owns that memory depends on _unpack.
    if (_numberOfMipmaps >= kMaxMipmaps) return false;
    _mipmaps[_numberOfMipmaps++] = MipmapInfo{address, int(len)};
    return true;
}

void Image::adoptDecodedLevels() {
    unsigned char* block = _dataBlock ? _dataBlock : _data;
    // initWithImageData frees the unwrapped buffer itself once _dataBlock no longer names it, so
    // freeing it here would free it twice.
    if (block != _unwrapped) freePagedBlock(block);
    _dataBlock = nullptr;
    // Needs level 0 to be present. From here on _data equals its address, which tells
    // releaseContent and countContent that no packed copy is left.
    _data = _mipmaps[0].address;
    _dataLen = _mipmaps[0].len;
}

bool Image::initWithImageFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr) return false;
    _filePath = files->fullPathForFilename(path);
    Data bytes = files->getDataFromFile(_filePath);
    if (bytes.isNull()) return false;
    return initWithImageData(bytes.getBytes(), bytes.getSize());
}

bool Image::initWithImageFileThreadSafe(const std::string& fullPath) {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr) return false;
    Data bytes = files->getDataFromFile(fullPath);
    // Needs no check of its own: initWithImageData refuses null or empty bytes. The path is set
    // even when the load fails.
    return initWithFileBytes(fullPath, bytes.getBytes(), bytes.getSize());
}

bool Image::initWithFileBytes(const std::string& fullPath, const unsigned char* data, ssize_t dataLen) {
    _filePath = fullPath;
    return initWithImageData(data, dataLen);
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen) {
    if (data == nullptr || dataLen < 1) return false;
    // The old content goes before the new bytes are read, so data must not point into this image's
    // own pixels.
    releaseContent();

    unsigned char* inflated = nullptr;
    ssize_t inflatedLen = dataLen;
    const unsigned char* bytes = data;
    if (ZipUtils::isGEZBuffer(data, dataLen)) {
        inflatedLen = ZipUtils::inflateGEZBuffer(data, dataLen, &inflated, kPagedAllocator);
        bytes = inflated;
    } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
        inflatedLen = ZipUtils::inflateMemory(data, dataLen, &inflated, kPagedAllocator);
        bytes = inflated;
    }
    if (bytes == nullptr || inflatedLen < 1) {
        log("Image: the compressed image data could not be unwrapped");
        freePagedBlock(inflated);
        return false;
    }

    bool ok = false;
    // A reader may keep the unwrapped buffer as its data instead of a copy.
    _unwrapped = inflated;
    _unwrappedLen = inflated ? inflatedLen : 0;
    _fileType = detectFormat(bytes, inflatedLen);
    switch (_fileType) {
        case Format::PNG: ok = initWithPngData(bytes, inflatedLen); break;
        case Format::JPG: ok = initWithJpgData(bytes, inflatedLen); break;
        case Format::TIFF: ok = initWithTiffData(bytes, inflatedLen); break;
        case Format::WEBP: ok = initWithWebpData(bytes, inflatedLen); break;
        case Format::PVR: ok = initWithPVRData(bytes, inflatedLen); break;
        case Format::ETC: ok = initWithETCData(bytes, inflatedLen); break;
        case Format::S3TC: ok = initWithS3TCData(bytes, inflatedLen); break;
        case Format::ATITC: ok = initWithATITCData(bytes, inflatedLen); break;
        default: {
            // TGA has no signature at its start, so it is tried last, on whatever detectFormat did
            // not recognise.
            TGAImage* tga = loadTGA(bytes, inflatedLen);
            if (tga != nullptr && tga->status == TGA_OK) {
                // initWithTGAData frees the pixel buffer whether it succeeds or fails, which
                // leaves only the struct to free below. A TGA with a bad status never gets there,
                // so its pixels are freed in the other branch.
                ok = initWithTGAData(tga);
            } else if (tga != nullptr) {
                std::free(tga->imageData);
            }
            if (!ok) log("Image: the data is no image of a known kind");
            std::free(tga);
            break;
        }
    }
    if (_unwrapped != _dataBlock) freePagedBlock(_unwrapped);  // unless a reader kept it
    _unwrapped = nullptr;
    _unwrappedLen = 0;
    countContent();
    return ok;
}

Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen) {
    static const unsigned char kPNG[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Each test checks the length before it touches the bytes, so a short file fails the test
    // without a read past its end. The WebP test, for example, reads up to byte 11 and asks for
    // 13.
    if (dataLen >= 9 && std::memcmp(data, kPNG, 8) == 0) return Format::PNG;
    if (dataLen >= 5 && data[0] == 0xFF && data[1] == 0xD8) return Format::JPG;
    if (dataLen >= 5 && (std::memcmp(data, "II\x2A\x00", 4) == 0 || std::memcmp(data, "MM\x00\x2A", 4) == 0))
        return Format::TIFF;
    if (dataLen >= 13 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return Format::WEBP;
    // Version 2 has its mark at offset 44 of the header, version 3 at the very start.
    if (dataLen >= 52 && (std::memcmp(data + 44, "PVR!", 4) == 0 || std::memcmp(data, "PVR\x03", 4) == 0))
        return Format::PVR;
    if (dataLen >= kPKMHeaderSize && isValidPKMHeader(data)) return Format::ETC;
    if (dataLen >= 4 && std::memcmp(data, "DDS", 3) == 0) return Format::S3TC;
    if (dataLen >= 4 && std::memcmp(data + 1, "KTX", 3) == 0) return Format::ATITC;
    return Format::UNKNOWN;
}

bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                            int /*bitsPerComponent*/, bool preMulti) {
    if (data == nullptr || width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) return false;
    // The limit on each side bounds the product: 16384 x 16384 x 4 is 1073741824, which fits even
    // a 32-bit size_t.
    const size_t size = size_t(width) * size_t(height) * 4;
    // The sign is tested first, because a negative length cast to size_t would look huge and pass.
    if (dataLen < 0 || size_t(dataLen) < size) {
        log("Image: %zd bytes of raw data are too few for %d x %d RGBA pixels", dataLen, width, height);
        return false;
    }
    // Released only after the checks, so refused arguments leave the old picture in place.
    releaseContent();
    if (!copyData(data, size)) return false;
    _width = width;
    _height = height;
    _hasPremultipliedAlpha = preMulti;
    _renderFormat = Texture2D::PixelFormat::RGBA8888;
    countContent();
    return true;
}

bool Image::hasAlpha() const {
    const auto* info = Texture2D::findPixelFormatInfo(_renderFormat);
    return info != nullptr && info->alpha;
}

bool Image::isCompressed() const {
    const auto* info = Texture2D::findPixelFormatInfo(_renderFormat);
    return info != nullptr && info->compressed;
}

void Image::premultipliedAlpha() {
    unsigned char* p = _data;
    for (ssize_t i = 0; i + 3 < _dataLen; i += 4, p += 4) {
        // Adding one lets a shift replace a division by 255: alpha 255 gives 256 and keeps the
        // colour, alpha 0 gives 1 and clears it, and alpha 128 turns 200 into 25800 >> 8 = 100.
        // The flag is not consulted, so a second call would darken the pixels again.
        const unsigned a = p[3] + 1u;
        p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
        p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
        p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
    }
    _hasPremultipliedAlpha = true;
}

}  // namespace ge
