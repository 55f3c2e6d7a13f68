/*
 * Tells a picture's format and size from its header bytes, decoding no pixels. The inspect method
 * tries the PNG, JPEG and WebP readers in turn. Each reader checks signature and length before it
 * reads further, writes the size into the caller's struct and answers whether it succeeded. Only
 * inspect sets the kind, once a reader has said yes.
 */
#include "services/PictureBytes.h"

#include <webp/decode.h>

#include <cstring>

namespace {

// The caller checks that both bytes exist. 0x01, 0x2C gives 1 * 256 + 44 = 300.
unsigned bigEndian16(const unsigned char* at) { return unsigned(at[0]) << 8 | at[1]; }

unsigned long bigEndian32(const unsigned char* at) {
    return (unsigned long)at[0] << 24 | (unsigned long)at[1] << 16 | (unsigned long)at[2] << 8 | at[3];
}

// PNG: the signature, then the IHDR chunk with width and height.
bool readPng(const unsigned char* bytes, size_t length, PictureBytes* out) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes cover the signature (8), chunk length (4), chunk name (4), width (4) and height
    // (4), so the reads below stay inside the buffer.
    if (length < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    const unsigned long width = bigEndian32(bytes + 16);
    const unsigned long height = bigEndian32(bytes + 20);
    // The upper bound keeps the casts to int from overflowing.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    return true;
}

// JPEG: the start-of-image marker, then segments up to a start-of-frame.
bool readJpeg(const unsigned char* bytes, size_t length, PictureBytes* out) {
    if (length < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return false;
    size_t at = 2;
    while (at + 4 <= length) {
        if (bytes[at] != 0xFF) return false;
        const unsigned char marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // Markers without a segment.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // end or scan before any frame
        const unsigned segment = bigEndian16(bytes + at + 2);
        if (segment < 2) return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Marker, length and sample precision take 5 bytes, then height and width take 2 each:
            // 9 in all.
            if (segment < 7 || at + 9 > length) return false;
            out->height = static_cast<int>(bigEndian16(bytes + at + 5));
            out->width = static_cast<int>(bigEndian16(bytes + at + 7));
            return out->width > 0 && out->height > 0;
        }
        // The length counts its own two bytes but not the marker: a segment of length 16 at offset
        // 2 puts the next marker at 20.
        at += 2 + segment;
    }
    return false;
}

bool readWebp(const unsigned char* bytes, size_t length, PictureBytes* out) {
    if (length < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WEBP", 4) != 0) return false;
    int width = 0;
    int height = 0;
    if (!WebPGetInfo(bytes, length, &width, &height) || width <= 0 || height <= 0) return false;
    out->width = width;
    out->height = height;
    return true;
}

}  // namespace

PictureBytes PictureBytes::inspect(const unsigned char* bytes, size_t length) {
    PictureBytes picture;
    if (!bytes) return picture;
    if (readPng(bytes, length, &picture)) {
        picture.kind = Kind::PNG;
    } else if (readJpeg(bytes, length, &picture)) {
        picture.kind = Kind::JPEG;
    } else if (readWebp(bytes, length, &picture)) {
        picture.kind = Kind::WEBP;
    } else {
        // A reader can fail after writing, as with a JPEG of height 0, so the half-filled size is
        // wiped.
        picture = PictureBytes();
    }
    return picture;
}
