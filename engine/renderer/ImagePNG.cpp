// PNG reading and writing through libpng.
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "base/PagedBlock.h"
#include "renderer/Image.h"
#include "renderer/ImageCodecs.h"

namespace ge {

namespace {

struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void pngReadCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset) png_error(png, "pngReaderCallback failed");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

void pngError(png_structp png, png_const_charp message) {
    log("Image: PNG error: %s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// What the reader hands back; kept in memory the long jump cannot lose.
struct PngResult {
    unsigned char* pixels;
    size_t size;
    png_uint_32 width;
    png_uint_32 height;
    int colorType;
    bool rgb565;
    png_bytep* rows;
    png_bytep row;  // one file row, while RGB565 words are packed from it
};

// An 8-bit RGB file, not interlaced, without a transparent colour, whose
// significant bits are 5, 6 and 5 holds RGB565 pixels expanded to 8 bits
// (as the resource tool writes its opaque pictures): read back as such, it
// takes half the bytes of the RGBA8888 texture an RGB file becomes.
bool holdsRgb565(png_structp png, png_infop info) {
    png_color_8p significant = nullptr;
    return png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8 &&
           png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && !png_get_valid(png, info, PNG_INFO_tRNS) &&
           png_get_sBIT(png, info, &significant) != 0 && significant->red == 5 && significant->green == 6 &&
           significant->blue == 5;
}

// The rows as little-endian RGB565 words (red in the high bits), each
// channel the level whose expansion to 8 bits is nearest its sample: the
// exact inverse of the expansion, so such a file's words come back as
// they were.
void readRgb565(png_structp png, PngResult* result) {
    const size_t width = result->width;
    result->size = width * 2 * result->height;
    result->pixels = static_cast<unsigned char*>(allocatePagedBlock(result->size));
    result->row = static_cast<png_bytep>(std::malloc(width * 3));
    if (result->pixels == nullptr || result->row == nullptr) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < result->height; ++y) {
        png_read_row(png, result->row, nullptr);
        unsigned char* out = result->pixels + y * width * 2;
        for (size_t x = 0; x < width; ++x) {
            const unsigned r = result->row[x * 3], g = result->row[x * 3 + 1], b = result->row[x * 3 + 2];
            const unsigned word = (r * 31 + 127) / 255 << 11 | (g * 63 + 127) / 255 << 5 | (b * 31 + 127) / 255;
            out[x * 2] = static_cast<unsigned char>(word);
            out[x * 2 + 1] = static_cast<unsigned char>(word >> 8);
        }
    }
}

// Reads the header, sets the transforms to 8-bit grey, grey-alpha, RGB or
// RGBA (or packs RGB565 from a file that holds it), and reads every row.
// False after any library error; the caller frees what the result holds.
bool readPng(png_structp png, png_infop info, PngResult* result) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_user_limits(png, Image::kMaxDimension, Image::kMaxDimension);
    png_read_info(png, info);
    result->width = png_get_image_width(png, info);
    result->height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    result->rgb565 = holdsRgb565(png, info);
    if (result->rgb565) {
        readRgb565(png, result);
        return true;
    }

    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (bitDepth < 8) png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    result->colorType = png_get_color_type(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    result->size = rowBytes * result->height;
    result->pixels = static_cast<unsigned char*>(allocatePagedBlock(result->size));
    result->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * result->height));
    if (result->pixels == nullptr || result->rows == nullptr) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < result->height; ++y) result->rows[y] = result->pixels + y * rowBytes;
    png_read_image(png, result->rows);
    return true;
}

struct PngSink {
    std::vector<uint8_t>* out;
};

void pngWriteCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    try {
        sink->out->insert(sink->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void pngFlushCallback(png_structp) {}

bool writePng(png_structp png, png_infop info, const uint8_t* pixels, int width, int height, int channels) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowBytes = size_t(width) * size_t(channels);
    for (int y = 0; y < height; ++y) png_write_row(png, pixels + size_t(y) * rowBytes);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, size_t(dataLen), 0};
    png_set_read_fn(png, &source, pngReadCallback);

    PngResult result{};
    bool ok = readPng(png, info, &result);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(result.rows);
    std::free(result.row);
    if (!ok) {
        freePagedBlock(result.pixels);
        return false;
    }

    switch (result.colorType) {
        case PNG_COLOR_TYPE_GRAY: _renderFormat = Texture2D::PixelFormat::I8; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: _renderFormat = Texture2D::PixelFormat::AI88; break;
        case PNG_COLOR_TYPE_RGB: _renderFormat = Texture2D::PixelFormat::RGB888; break;
        default: _renderFormat = Texture2D::PixelFormat::RGBA8888; break;
    }
    if (result.rgb565) _renderFormat = Texture2D::PixelFormat::RGB565;
    _width = int(result.width);
    _height = int(result.height);
    _data = result.pixels;
    _dataLen = ssize_t(result.size);
    if (_renderFormat == Texture2D::PixelFormat::RGBA8888)
        premultipliedAlpha();
    else
        _hasPremultipliedAlpha = false;
    return true;
}

bool encodePNG(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    PngSink sink{&out};
    png_set_write_fn(png, &sink, pngWriteCallback, pngFlushCallback);
    bool ok = writePng(png, info, pixels, width, height, channels);
    png_destroy_write_struct(&png, &info);
    return ok;
}

}  // namespace ge
