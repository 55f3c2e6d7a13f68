/*
 * Encodes RGBA pixels as a PNG in memory and writes bytes to files. libpng passes its output in
 * pieces to appendBytes, which adds them to the vector that encodePNG registered as the io
 * pointer. An error inside libpng jumps back to the setjmp test, which frees both structures and
 * returns an empty vector instead of the partial one.
 */
#include "png_writer/PngWriter.h"

#include <png.h>

#include <cstdio>

namespace ge::tools {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

std::vector<unsigned char> encodePNG(const std::vector<unsigned char>& rgba, int width, int height) {
    std::vector<unsigned char> out;
    // The exact size is required because the row loop takes pointers into the buffer without
    // further checks.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * 4));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first so that it happens even after a short write. It also flushes, so a full
    // disk may be reported only here.
    return std::fclose(file) == 0 && written;
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    return writeFile(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace ge::tools
