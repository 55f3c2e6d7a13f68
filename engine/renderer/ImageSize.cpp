// What an image file will take once decoded, from its header alone: the
// preloader reserves it before a worker decodes the file.
#include <algorithm>
#include <cstring>

#include "base/ZipUtils.h"
#include "renderer/ETC1Decoder.h"
#include "renderer/Image.h"

namespace ge {

namespace {

uint32_t be16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const unsigned char* p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(const unsigned char* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le32(const unsigned char* p) { return le16(p + 2) << 16 | le16(p); }

size_t pixels(uint32_t width, uint32_t height, size_t bytesPerPixel) {
    return size_t(width) * size_t(height) * bytesPerPixel;
}

// `levels` levels (0: every level down to 1 x 1) of an image of
// `bytesPerPixel`: the most a file of levels decoded in software holds.
size_t decodedLevels(uint32_t width, uint32_t height, size_t bytesPerPixel, uint32_t levels = 0) {
    size_t bytes = 0;
    for (uint32_t level = 0; levels == 0 || level < levels; ++level) {
        bytes += pixels(std::max<uint32_t>(width, 1), std::max<uint32_t>(height, 1), bytesPerPixel);
        if (width <= 1 && height <= 1) break;
        width /= 2;
        height /= 2;
    }
    return bytes;
}

// PVR: its levels are copied; compressed levels (PVRTC, ETC1) are decoded in
// software into buffers of their own instead (RGBA, ETC1 RGB), and the copy
// goes.
size_t pvrSize(const unsigned char* data, size_t length) {
    const bool v3 = std::memcmp(data, "PVR\x03", 4) == 0;
    const uint32_t width = le32(data + (v3 ? 28 : 8)), height = le32(data + (v3 ? 24 : 4));
    if (v3 && le32(data + 12) == 0) {
        const size_t bytesPerPixel = le32(data + 8) == 6 ? 3 : 4;  // ETC1 becomes RGB
        return decodedLevels(width, height, bytesPerPixel, std::max<uint32_t>(le32(data + 44), 1));
    }
    const uint32_t v2Type = le32(data + 16) & 0xFF;
    if (!v3 && (v2Type == 0x18 || v2Type == 0x19)) return decodedLevels(width, height, 4);  // PVRTC
    return length - std::min<size_t>(length, 52 + (v3 ? le32(data + 48) : 0));
}

// PNG: the colour type and whether a transparency chunk comes before the
// data tell the channels after expansion (16-bit samples become 8); an
// 8-bit RGB file, not interlaced, whose significant bits are 5, 6, 5 is
// read into RGB565 (ImagePNG.cpp).
size_t pngSize(const unsigned char* data, size_t length) {
    if (length < 33) return 0;
    const uint32_t width = be32(data + 16), height = be32(data + 20);
    const unsigned bitDepth = data[24], colourType = data[25], interlace = data[28];
    bool transparency = false, bits565 = false;
    for (size_t at = 8; at + 8 <= length;) {
        const uint32_t chunkLength = be32(data + at);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) break;
        if (std::memcmp(data + at + 4, "tRNS", 4) == 0) transparency = true;
        if (chunkLength > length - at - 8) break;
        if (std::memcmp(data + at + 4, "sBIT", 4) == 0 && chunkLength == 3)
            bits565 = data[at + 8] == 5 && data[at + 9] == 6 && data[at + 10] == 5;
        at += size_t(chunkLength) + 12;
    }
    if (colourType == 2 && bitDepth == 8 && interlace == 0 && bits565 && !transparency) return pixels(width, height, 2);
    switch (colourType) {
        case 0: return pixels(width, height, transparency ? 2 : 1);
        case 2:
        case 3: return pixels(width, height, transparency ? 4 : 3);
        case 4: return pixels(width, height, 2);
        default: return pixels(width, height, 4);
    }
}

// JPEG: the first start-of-frame segment gives the size and the components
// (grey stays one byte, everything else becomes RGB).
size_t jpegSize(const unsigned char* data, size_t length) {
    for (size_t at = 2; at + 10 <= length;) {
        if (data[at] != 0xFF) return 0;
        const unsigned marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) return pixels(be16(data + at + 7), be16(data + at + 5), data[at + 9] == 1 ? 1 : 3);
        at += 2 + be16(data + at + 2);
    }
    return 0;
}

// WebP: the size of a lossy, lossless or extended file, decoded to RGBA.
size_t webpSize(const unsigned char* data, size_t length) {
    if (length >= 30 && std::memcmp(data + 12, "VP8 ", 4) == 0)
        return pixels(le16(data + 26) & 0x3FFF, le16(data + 28) & 0x3FFF, 4);
    if (length >= 25 && std::memcmp(data + 12, "VP8L", 4) == 0) {
        const uint32_t bits = le32(data + 21);
        return pixels((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1, 4);
    }
    if (length >= 30 && std::memcmp(data + 12, "VP8X", 4) == 0) {
        const uint32_t width = (le32(data + 24) & 0xFFFFFF) + 1, height = (le32(data + 27) & 0xFFFFFF) + 1;
        return pixels(width, height, 4);
    }
    return 0;
}

}  // namespace

size_t Image::predictDataLen(const unsigned char* data, ssize_t dataLen) {
    if (data == nullptr || dataLen < 1) return 0;
    const size_t length = size_t(dataLen);
    // A wrapped file keeps its unwrapped buffer (a PVR's levels point into
    // it), so that buffer's length is what it will hold.
    if (ZipUtils::isGEZBuffer(data, dataLen)) return ZipUtils::getGEZUncompressedLength(data, dataLen);
    if (ZipUtils::isGZipBuffer(data, dataLen)) return length >= 18 ? le32(data + length - 4) : 0;
    switch (detectFormat(data, dataLen)) {
        case Format::PNG: return pngSize(data, length);
        case Format::JPG: return jpegSize(data, length);
        case Format::WEBP: return webpSize(data, length);
        case Format::PVR: return pvrSize(data, length);
        case Format::ETC: return pixels(getPKMWidth(data), getPKMHeight(data), 3);
        // Kept as blocks, or decoded to RGBA without the GPU's support.
        case Format::S3TC: return length >= 20 ? std::max(length, decodedLevels(le32(data + 16), le32(data + 12), 4)) : 0;
        case Format::ATITC:
            return length >= 44 ? std::max(length, decodedLevels(le32(data + 36), le32(data + 40), 4)) : 0;
        case Format::TIFF: return 0;
        default:
            // TGA
            return length >= 18 ? pixels(le16(data + 12), le16(data + 14), data[16] / 8) : 0;
    }
}

}  // namespace ge
