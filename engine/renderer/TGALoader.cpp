#include "renderer/TGALoader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "renderer/ReverseRows.h"

namespace ge {

namespace {

constexpr ssize_t kHeaderSize = 18;

struct PixelFormat {
    int bytes;
    bool alphaBits;  // 16-bit pixels: the top bit is alpha
};

// One stored pixel to the record's layout: BGR(A) becomes RGB(A), and 16-bit
// A1-R5-G5-B5 (little-endian) becomes R5-G5-B5-A1 in native order.
void convertPixel(const uint8_t* src, uint8_t* dst, const PixelFormat& format) {
    switch (format.bytes) {
        case 4:
            dst[3] = src[3];
            [[fallthrough]];
        case 3:
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            break;
        case 2: {
            uint16_t v = uint16_t(src[0] | src[1] << 8);
            uint16_t alpha = format.alphaBits ? uint16_t(v >> 15) : uint16_t(1);
            uint16_t out = uint16_t(((v >> 10) & 0x1F) << 11 | ((v >> 5) & 0x1F) << 6 | (v & 0x1F) << 1 | alpha);
            std::memcpy(dst, &out, 2);
            break;
        }
        default:
            dst[0] = src[0];
            break;
    }
}

// Run-length packets until every pixel is written: a run repeats one value,
// a raw packet holds its values; a packet longer than the pixels left is cut
// to them. False when the data ends first.
bool decodeRLE(const uint8_t* data, size_t length, uint8_t* out, size_t pixels, const PixelFormat& format) {
    const size_t bpp = size_t(format.bytes);
    size_t pos = 0;
    size_t written = 0;
    while (written < pixels) {
        if (pos >= length) return false;
        uint8_t header = data[pos++];
        size_t count = std::min<size_t>((header & 0x7F) + 1u, pixels - written);
        if (header & 0x80) {
            if (length - pos < bpp) return false;
            uint8_t pixel[4];
            convertPixel(data + pos, pixel, format);
            pos += bpp;
            for (size_t i = 0; i < count; ++i, ++written) std::memcpy(out + written * bpp, pixel, bpp);
        } else {
            if ((length - pos) / bpp < count) return false;
            for (size_t i = 0; i < count; ++i, ++written, pos += bpp)
                convertPixel(data + pos, out + written * bpp, format);
        }
    }
    return true;
}

}  // namespace

TGAImage* loadTGA(const uint8_t* bytes, ssize_t length) {
    if (bytes == nullptr) return nullptr;
    auto* tga = static_cast<TGAImage*>(std::calloc(1, sizeof(TGAImage)));
    if (tga == nullptr) return nullptr;
    tga->status = TGA_ERROR_MEMORY;
    if (length < kHeaderSize) return tga;

    tga->type = bytes[2];
    tga->width = int16_t(bytes[12] | bytes[13] << 8);
    tga->height = int16_t(bytes[14] | bytes[15] << 8);
    tga->pixelDepth = bytes[16];
    tga->flipped = (bytes[17] & 0x20) ? 1 : 0;

    if (tga->type == 1) {
        tga->status = TGA_ERROR_INDEXED_COLOR;
        return tga;
    }
    if (tga->type != 2 && tga->type != 3 && tga->type != 10) {
        tga->status = TGA_ERROR_COMPRESSED_FILE;
        return tga;
    }
    if (tga->pixelDepth != 8 && tga->pixelDepth != 16 && tga->pixelDepth != 24 && tga->pixelDepth != 32) {
        tga->status = TGA_ERROR_COMPRESSED_FILE;
        return tga;
    }
    if (tga->width <= 0 || tga->height <= 0) return tga;

    const PixelFormat format{tga->pixelDepth / 8, (bytes[17] & 0x0F) != 0};
    const size_t pixels = size_t(tga->width) * size_t(tga->height);
    const size_t size = pixels * size_t(format.bytes);
    const uint8_t* data = bytes + kHeaderSize;
    const size_t dataLength = size_t(length - kHeaderSize);

    // The data must be able to hold the pixels before they are allocated: all
    // of them when uncompressed, and at best 128 pixels for every packet of a
    // header byte and one value when run-length encoded.
    const size_t mostPixels = tga->type == 10 ? dataLength / size_t(1 + format.bytes) * 128
                                              : dataLength / size_t(format.bytes);
    if (mostPixels < pixels) {
        tga->status = TGA_ERROR_READING_FILE;
        return tga;
    }
    tga->imageData = static_cast<uint8_t*>(std::calloc(size, 1));
    if (tga->imageData == nullptr) return tga;

    if (tga->type == 10) {
        if (!decodeRLE(data, dataLength, tga->imageData, pixels, format)) {
            tga->status = TGA_ERROR_READING_FILE;
            return tga;
        }
    } else {
        for (size_t i = 0; i < pixels; ++i) {
            size_t at = i * size_t(format.bytes);
            convertPixel(data + at, tga->imageData + at, format);
        }
    }

    // Rows are stored bottom row first unless the origin is top-left.
    if (!tga->flipped) reverseRows(tga->imageData, size_t(tga->width) * size_t(format.bytes), size_t(tga->height));
    tga->status = TGA_OK;
    return tga;
}

}  // namespace ge
