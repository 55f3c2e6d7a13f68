// TIFF reading through libtiff, over the bytes in memory.
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/PagedBlock.h"
#include "renderer/Image.h"

namespace ge {

namespace {

struct TiffSource {
    const unsigned char* data;
    toff_t size;
    toff_t offset;
};

// Reads whole requests only: one that would pass the end reads nothing.
tmsize_t tiffRead(thandle_t handle, void* out, tmsize_t size) {
    auto* source = static_cast<TiffSource*>(handle);
    if (size <= 0 || toff_t(size) > source->size - source->offset) return 0;
    std::memcpy(out, source->data + source->offset, size_t(size));
    source->offset += toff_t(size);
    return size;
}

// Seeking to or past the end is refused; from the end, `offset` counts back
// from the last byte.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TiffSource*>(handle);
    toff_t target = 0;
    switch (whence) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = source->offset + offset; break;
        case SEEK_END:
            if (offset >= source->size) return toff_t(-1);
            target = source->size - 1 - offset;
            break;
        default: return toff_t(-1);
    }
    if (target >= source->size) return toff_t(-1);
    source->offset = target;
    return target;
}

tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<TiffSource*>(handle)->size; }
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

int tiffError(TIFF*, void*, const char* module, const char* format, va_list args) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    log("Image: TIFF error in %s: %s", module != nullptr ? module : "libtiff", message);
    return 1;
}

int tiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The most one allocation inside libtiff may take.
constexpr tmsize_t kMaxTiffAllocation = 512 * 1024 * 1024;

}  // namespace

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen) {
    TiffSource source{data, toff_t(dataLen), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
    TIFF* tif = TIFFClientOpenExt("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                  tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) return false;

    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    bool ok = false;
    if (width == 0 || height == 0 || width > uint32_t(kMaxDimension) || height > uint32_t(kMaxDimension)) {
        log("Image: TIFF size %u x %u is out of range", width, height);
    } else {
        const size_t size = size_t(width) * size_t(height) * 4;
        _data = static_cast<unsigned char*>(allocatePagedBlock(size));
        if (_data != nullptr) {
            _dataLen = ssize_t(size);
            _width = int(width);
            _height = int(height);
            _renderFormat = Texture2D::PixelFormat::RGBA8888;
            // The raster's 32-bit words hold R in the lowest byte: in memory,
            // R, G, B, A, with the alpha already multiplied in.
            ok = TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t*>(_data),
                                           ORIENTATION_TOPLEFT, 0) == 1;
            if (ok) _hasPremultipliedAlpha = true;
        }
    }
    TIFFClose(tif);
    return ok;
}

}  // namespace ge
