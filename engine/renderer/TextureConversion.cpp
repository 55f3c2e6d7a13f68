// CPU conversion of uncompressed pixels between texture pixel formats.
// 16-bit results are stored in native order, as GL reads packed types.
#include <cstdint>
#include <cstdlib>

#include "renderer/Texture2D.h"

namespace ge {

namespace {

using PF = Texture2D::PixelFormat;

// Luminance of an RGB triple in integers.
inline uint8_t luma(unsigned r, unsigned g, unsigned b) { return uint8_t((r * 299 + g * 587 + b * 114 + 500) / 1000); }

inline uint16_t to565(unsigned r, unsigned g, unsigned b) {
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
inline uint16_t to4444(unsigned r, unsigned g, unsigned b, unsigned a) {
    return uint16_t(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}
inline uint16_t to5551(unsigned r, unsigned g, unsigned b, unsigned a) {
    return uint16_t(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
}

// One source pixel as R, G, B, A, with the table's alpha for sources without
// one (255 for the colour and 4-bit targets).
struct Pixel {
    unsigned r, g, b, a;
};

int sourceBytes(PF format) {
    switch (format) {
        case PF::I8: return 1;
        case PF::AI88: return 2;
        case PF::RGB888: return 3;
        case PF::RGBA8888: return 4;
        default: return 0;
    }
}

int targetBytes(PF format) {
    switch (format) {
        case PF::A8:
        case PF::I8: return 1;
        case PF::AI88:
        case PF::RGB565:
        case PF::RGBA4444:
        case PF::RGB5A1: return 2;
        case PF::RGB888: return 3;
        case PF::RGBA8888: return 4;
        default: return 0;
    }
}

// The pairs the conversion table has.
bool converts(PF source, PF target) {
    if (targetBytes(target) == 0 || source == target) return false;
    switch (source) {
        case PF::I8: return target != PF::A8 && target != PF::I8;
        case PF::AI88: return true;
        case PF::RGB888: return target != PF::A8;
        case PF::RGBA8888: return true;
        default: return false;
    }
}

Pixel readPixel(const unsigned char* p, PF source) {
    switch (source) {
        case PF::I8: return {p[0], p[0], p[0], 255};
        case PF::AI88: return {p[0], p[0], p[0], p[1]};
        case PF::RGB888: return {p[0], p[1], p[2], 255};
        default: return {p[0], p[1], p[2], p[3]};
    }
}

void writePixel(unsigned char* out, PF source, PF target, const Pixel& px) {
    // Grey sources keep their intensity where the colour targets would
    // compute a luminance.
    const bool grey = source == PF::I8 || source == PF::AI88;
    const unsigned y = grey ? px.r : luma(px.r, px.g, px.b);
    uint16_t packed = 0;
    switch (target) {
        case PF::RGBA8888:
            out[0] = uint8_t(px.r), out[1] = uint8_t(px.g), out[2] = uint8_t(px.b), out[3] = uint8_t(px.a);
            return;
        case PF::RGB888: out[0] = uint8_t(px.r), out[1] = uint8_t(px.g), out[2] = uint8_t(px.b); return;
        case PF::A8: out[0] = uint8_t(px.a); return;
        case PF::I8: out[0] = uint8_t(y); return;
        case PF::AI88: out[0] = uint8_t(y), out[1] = uint8_t(px.a); return;
        case PF::RGB565: packed = to565(px.r, px.g, px.b); break;
        // Sources without alpha fill the low nibble and bit with ones.
        case PF::RGBA4444: packed = to4444(px.r, px.g, px.b, px.a); break;
        case PF::RGB5A1: packed = to5551(px.r, px.g, px.b, px.a); break;
        default: return;
    }
    *reinterpret_cast<uint16_t*>(out) = packed;
}

}  // namespace

Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat source,
                                                      PixelFormat target, unsigned char** outData,
                                                      ssize_t* outDataLen) {
    if (target == PixelFormat::AUTO || !converts(source, target) || dataLen <= 0) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return source;
    }
    const int inBytes = sourceBytes(source);
    const int outBytes = targetBytes(target);
    const ssize_t pixels = dataLen / inBytes;
    auto* out = static_cast<unsigned char*>(std::malloc(size_t(pixels) * size_t(outBytes)));
    if (out == nullptr) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return source;
    }
    const unsigned char* in = data;
    unsigned char* dst = out;
    for (ssize_t i = 0; i < pixels; ++i, in += inBytes, dst += outBytes) {
        writePixel(dst, source, target, readPixel(in, source));
    }
    *outData = out;
    *outDataLen = pixels * outBytes;
    return target;
}

}  // namespace ge
