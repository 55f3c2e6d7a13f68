// PVR files, versions 2 and 3: uncompressed levels are kept as they are,
// PVRTC and ETC1 levels are kept where the GPU takes them, else decoded in
// software.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/PagedBlock.h"
#include "gl/Configuration.h"
#include "renderer/ByteOrder.h"
#include "renderer/ETC1Decoder.h"
#include "renderer/Image.h"
#include "renderer/PVRTCDecoder.h"

namespace ge {

namespace {

using PF = Texture2D::PixelFormat;

// Both versions have a header of this size. Level data follows it directly in version 2, and after
// the metadata in version 3.
constexpr size_t kPvrHeaderSize = 52;

// Set at start-up, read by whichever thread loads an image.
std::atomic<bool> s_pvrHaveAlphaPremultiplied{false};

// Version 2 pixel types.
enum : uint32_t {
    // Compared with the low byte of the header word at offset 16.
    kV2RGBA4444 = 0x10,
    kV2RGB5A1 = 0x11,
    kV2RGBA8888 = 0x12,
    kV2RGB565 = 0x13,
    kV2RGB888 = 0x15,
    kV2I8 = 0x16,
    kV2AI88 = 0x17,
    kV2PVRTC2 = 0x18,
    kV2PVRTC4 = 0x19,
    kV2BGRA8888 = 0x1A,
    kV2A8 = 0x1B,
};

// Writes the format only when it returns true. Both PVRTC types map to the variants with alpha, as
// this table has no opaque ones.
bool v2Format(uint32_t type, PF& format) {
    switch (type) {
        case kV2RGBA4444: format = PF::RGBA4444; return true;
        case kV2RGB5A1: format = PF::RGB5A1; return true;
        case kV2RGBA8888: format = PF::RGBA8888; return true;
        case kV2RGB565: format = PF::RGB565; return true;
        case kV2RGB888: format = PF::RGB888; return true;
        case kV2I8: format = PF::I8; return true;
        case kV2AI88: format = PF::AI88; return true;
        case kV2PVRTC2: format = PF::PVRTC2A; return true;
        case kV2PVRTC4: format = PF::PVRTC4A; return true;
        case kV2BGRA8888: format = PF::BGRA8888; return true;
        case kV2A8: format = PF::A8; return true;
        default: return false;
    }
}

// Version 3 pixel formats: compressed kinds below 2^32, else channel letters
// in the low four bytes and bits per channel in the high four.
constexpr uint64_t kV3PVRTC2RGB = 0;
constexpr uint64_t kV3PVRTC2RGBA = 1;
constexpr uint64_t kV3PVRTC4RGB = 2;
constexpr uint64_t kV3PVRTC4RGBA = 3;
constexpr uint64_t kV3ETC1 = 6;
// Read from the lowest byte up: the letters b, g, r, a, then 8 bits for each of them.
constexpr uint64_t kV3BGRA8888 = 0x0808080861726762ULL;

// Matches the whole 64-bit value, so a different channel order or bit count is refused. For
// example 0x0005060500626772 reads r, g, b with 5, 6 and 5 bits, and gives RGB565.
bool v3Format(uint64_t value, PF& format) {
    static const struct {
        uint64_t value;
        PF format;
    } kTable[] = {
        {kV3PVRTC2RGB, PF::PVRTC2},
        {kV3PVRTC2RGBA, PF::PVRTC2A},
        {kV3PVRTC4RGB, PF::PVRTC4},
        {kV3PVRTC4RGBA, PF::PVRTC4A},
        {kV3ETC1, PF::ETC},
        {kV3BGRA8888, PF::BGRA8888},
        {0x0808080861626772ULL, PF::RGBA8888},
        {0x0404040461626772ULL, PF::RGBA4444},
        {0x0105050561626772ULL, PF::RGB5A1},
        {0x0005060500626772ULL, PF::RGB565},
        {0x0008080800626772ULL, PF::RGB888},
        {0x0000000800000061ULL, PF::A8},
        {0x000000080000006CULL, PF::I8},
        {0x000008080000616CULL, PF::AI88},
    };
    for (const auto& row : kTable) {
        if (row.value == value) {
            format = row.format;
            return true;
        }
    }
    return false;
}

// The format a texture gets on this device: PVRTC without GPU support and
// ETC are decoded to RGBA8888 and RGB888.
PF devicePixelFormat(PF format) {
    // readPVRLevels works out separately whether to decode; both must ask the same support
    // questions, or the pixels would not match the format stored with them.
    switch (format) {
        case PF::PVRTC2:
        case PF::PVRTC2A:
        case PF::PVRTC4:
        case PF::PVRTC4A:
            return Configuration::getInstance()->supportsPVRTC() ? format : PF::RGBA8888;
        case PF::ETC: return Configuration::getInstance()->supportsETC() ? format : PF::RGB888;
        default: return format;
    }
}

// v & (v - 1) clears the lowest set bit: 8 & 7 is 0, while 12 & 11 leaves 8. Zero would pass that
// test, hence the first condition.
bool isPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// How one level is stored and what becomes of it.
enum class LevelKind { Plain, PVRTC2, PVRTC4, ETC };

// Variants with and without alpha share a kind, because their level sizes and decoding calls are
// the same.
LevelKind levelKind(PF fileFormat) {
    switch (fileFormat) {
        case PF::PVRTC2:
        case PF::PVRTC2A: return LevelKind::PVRTC2;
        case PF::PVRTC4:
        case PF::PVRTC4A: return LevelKind::PVRTC4;
        case PF::ETC: return LevelKind::ETC;
        default: return LevelKind::Plain;
    }
}

// The bytes one level of the file takes: PVRTC at least 2 x 2 words, ETC1
// whole 4 x 4 blocks, everything else exactly its pixels.
size_t storedLevelSize(LevelKind kind, uint32_t width, uint32_t height, int bpp) {
    switch (kind) {
        case LevelKind::PVRTC2: return pvrtcLevelSize(width, height, true);
        case LevelKind::PVRTC4: return pvrtcLevelSize(width, height, false);
        // Partial blocks round up: a 10 x 10 level takes 3 x 3 blocks of 8 bytes, 72 in all, and a
        // 1 x 1 level still takes 8.
        case LevelKind::ETC: return size_t((width + 3) / 4) * size_t((height + 3) / 4) * 8;
        // Multiplies before dividing, so formats below a byte per pixel would not round to zero: 3
        // x 5 pixels at 16 bits give 240 / 8 = 30 bytes.
        default: return size_t(width) * size_t(height) * size_t(bpp) / 8;
    }
}

}  // namespace

// Affects version 2 files loaded afterwards; version 3 files carry their own flag.
void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    s_pvrHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

// Each reader checks its own signature first, at byte 44 for version 2 and byte 0 for version 3,
// so trying them in turn picks the right one.
bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen) {
    return initWithPVRv2Data(data, dataLen) || initWithPVRv3Data(data, dataLen);
}

// Shared by both versions. A positive levelCount reads exactly that many levels; zero reads levels
// until walkLength bytes are used up. The length bytes are what the image takes, and walkLength,
// which must not exceed length, bounds the levels within them. The callers set
// _hasPremultipliedAlpha beforehand.
bool Image::readPVRLevels(Texture2D::PixelFormat fileFormat, uint32_t width, uint32_t height,
                          const unsigned char* bytes, size_t length, size_t walkLength, int levelCount) {
    Configuration* config = Configuration::getInstance();
    // BGRA8888 has no software conversion here, unlike PVRTC and ETC, so it is refused.
    if (fileFormat == PF::BGRA8888 && !config->supportsBGRA8888()) {
        log("Image: BGRA8888 PVR data needs BGRA8888 support");
        return false;
    }
    // The lookup uses the device format, so a compressed file that will be decoded needs just
    // RGBA8888 or RGB888 to be usable.
    const PF device = devicePixelFormat(fileFormat);
    const Texture2D::PixelFormatInfo* info = Texture2D::findPixelFormatInfo(device);
    if (info == nullptr) {
        log("Image: PVR data in pixel format %d cannot be used here", int(device));
        return false;
    }
    // Besides refusing empty pictures, this bounds the size products computed for each level
    // below.
    if (width == 0 || height == 0 || width > uint32_t(kMaxDimension) || height > uint32_t(kMaxDimension)) {
        log("Image: PVR size %u x %u is out of range", width, height);
        return false;
    }
    const LevelKind kind = levelKind(fileFormat);
    const bool pvrtc = kind == LevelKind::PVRTC2 || kind == LevelKind::PVRTC4;
    const bool decode = pvrtc ? !config->supportsPVRTC() : kind == LevelKind::ETC && !config->supportsETC();
    // The power of two rule applies to software decoding alone; levels kept for the GPU are not
    // held to it here.
    if (pvrtc && decode && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        log("Image: PVRTC size %u x %u is not a power of two", width, height);
        return false;
    }
    // The info describes the device format, which is 32 bits per pixel for decoded PVRTC, so
    // compressed kinds state the file's own figure instead.
    const int fileBpp = kind == LevelKind::PVRTC2 ? 2 : pvrtc || kind == LevelKind::ETC ? 4 : info->bpp;
    const size_t decodedPixelBytes = kind == LevelKind::ETC ? 3 : 4;

    _renderFormat = device;
    _width = int(width);
    _height = int(height);
    // The loop reads levels through _data, so this must succeed first. From here on, failures go
    // through releaseContent.
    if (!takeData(bytes, length)) return false;

    size_t offset = 0;
    uint32_t w = width;
    uint32_t h = height;
    // With levelCount 0, a 4 x 4 RGBA8888 file with 84 bytes of levels yields 64 + 16 + 4, three
    // levels, and stops as offset reaches 84.
    for (int i = 0; levelCount > 0 ? i < levelCount : offset < walkLength; ++i) {
        const size_t size = storedLevelSize(kind, w, h, fileBpp);
        // Compares with the bytes left rather than adding to offset, so the sum cannot overflow;
        // offset never passes walkLength. The index test comes before addMipmap is called for a
        // level beyond kMaxMipmaps.
        if (i >= kMaxMipmaps || size > walkLength - offset) {
            log("Image: PVR level %d %s", i, i >= kMaxMipmaps ? "is one too many" : "passes the end of the data");
            releaseContent();
            return false;
        }
        if (decode) {
            const size_t decodedSize = size_t(w) * size_t(h) * decodedPixelBytes;
            auto* out = static_cast<unsigned char*>(allocatePagedBlock(decodedSize));
            if (out == nullptr) {
                releaseContent();
                return false;
            }
            _unpack = true;
            addMipmap(out, decodedSize);
            if (kind == LevelKind::ETC)
                decodeETC1Image(_data + offset, out, w, h, 3, w * 3);
            else
                decodePVRTC(_data + offset, w, h, out, kind == LevelKind::PVRTC2);
        } else {
            // A level kept as it is points into _data rather than into a block of its own.
            addMipmap(_data + offset, size);
        }
        offset += size;
        // Halves round down but stop at 1, so 8 x 2 goes on as 4 x 1, 2 x 1 and 1 x 1.
        w = std::max<uint32_t>(w / 2, 1);
        h = std::max<uint32_t>(h / 2, 1);
    }
    // Reached when a version 2 header gives a level data length of 0, so the loop never runs.
    if (_numberOfMipmaps == 0) {
        log("Image: the PVR file holds no level");
        releaseContent();
        return false;
    }
    // Has to wait for the last level, as the decoders read their compressed input from _data.
    if (_unpack) adoptDecodedLevels();
    return true;
}

// Returns false without logging when the signature is absent, since the data may be version 3. The
// size test comes first so that the header reads stay inside the data.
bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen) {
    if (size_t(dataLen) < kPvrHeaderSize || std::memcmp(data + 44, "PVR!", 4) != 0) return false;
    const uint32_t height = readLE32(data + 4);
    const uint32_t width = readLE32(data + 8);
    const uint32_t pixelType = readLE32(data + 16) & 0xFF;
    const uint32_t levelDataLen = readLE32(data + 20);

    PF fileFormat;
    if (!v2Format(pixelType, fileFormat)) {
        log("Image: PVR pixel type 0x%02x is not supported", pixelType);
        return false;
    }
    // The subtraction cannot wrap, because the data was found to be at least a header long.
    if (levelDataLen > size_t(dataLen) - kPvrHeaderSize) {
        log("Image: PVR data length %u passes the end of the file", levelDataLen);
        return false;
    }
    // Taken from the start-up setting, not from the file.
    _hasPremultipliedAlpha = s_pvrHaveAlphaPremultiplied;
    // The image takes all bytes after the header, but the walk ends at the header's level data
    // length. The final 0 means no level count is given.
    return readPVRLevels(fileFormat, width, height, data + kPvrHeaderSize, size_t(dataLen) - kPvrHeaderSize,
                         levelDataLen, 0);
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen) {
    if (size_t(dataLen) < kPvrHeaderSize || std::memcmp(data, "PVR\x03", 4) != 0) return false;
    const uint32_t flags = readLE32(data + 4);
    const uint64_t pixelFormat = readLE64(data + 8);
    const uint32_t height = readLE32(data + 24);
    const uint32_t width = readLE32(data + 28);
    const uint32_t levels = readLE32(data + 44);
    const uint32_t metadataLen = readLE32(data + 48);

    PF fileFormat;
    if (!v3Format(pixelFormat, fileFormat)) {
        log("Image: PVR pixel format 0x%016llx is not supported", static_cast<unsigned long long>(pixelFormat));
        return false;
    }
    // Checked before the metadata is skipped, so neither the start of the levels nor levelDataLen
    // below can pass the end of the data.
    if (metadataLen > size_t(dataLen) - kPvrHeaderSize) {
        log("Image: PVR metadata length %u passes the end of the file", metadataLen);
        return false;
    }
    // Also keeps 0 from reaching readPVRLevels, where it would mean reading to the end of the
    // data.
    if (levels < 1 || levels > uint32_t(kMaxMipmaps)) {
        log("Image: PVR level count %u is out of range", levels);
        return false;
    }
    // Flag bit 1 marks premultiplied alpha; without it the alpha is straight.
    _hasPremultipliedAlpha = (flags & 2) != 0;
    // A 200-byte file with 12 bytes of metadata leaves 200 - 52 - 12 = 136 bytes for levels. Bytes
    // left over after the last counted level are accepted.
    const size_t levelDataLen = size_t(dataLen) - kPvrHeaderSize - metadataLen;
    return readPVRLevels(fileFormat, width, height, data + kPvrHeaderSize + metadataLen, levelDataLen, levelDataLen,
                         int(levels));
}

}  // namespace ge
