/*
 * Encodes pictures as PNG files, choosing the sample layout from the pixels themselves.
 * writePicture makes the choice, and all layouts except the general translucent one pass through
 * pngFile, which owns the libpng structures, the row buffer and the output bytes and lets a row
 * writer fill them. A library error travels up as false from the row writer, then as an empty
 * vector from pngFile, and finally as false from writePicture.
 */
#include "PictureFile.h"

#include <png.h>

#include <algorithm>
#include <filesystem>

namespace art {

namespace {

// libpng hands over the file in pieces, and each is appended to the vector registered in pngFile.
// The whole PNG is therefore complete in memory before any file is written.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Stops at the first pixel whose alpha is below 255. A picture without pixels counts as opaque.
bool opaque(const Picture& p) {
    for (uint32_t pixel : p.pixels())
        if ((pixel >> 24) != 0xFF) return false;
    return true;
}

// The rows of `expanded` (opaque ARGB) as RGB bytes; false after a library
// error. Nothing with a destructor lives here: an error jumps out.
bool writeRgbRows(png_structp png, png_infop info, const Picture& expanded, unsigned char* row) {
    // setjmp returns 0 at first and the work goes on; a libpng error jumps back here with another
    // value. It must come before the first png call below that can fail.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(expanded.width()), png_uint_32(expanded.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant{};
    significant.red = 5;
    significant.green = 6;
    significant.blue = 5;
    // The significant bits are stored in a chunk ahead of the image data, so they have to be set
    // before png_write_info.
    png_set_sBIT(png, info, &significant);
    png_write_info(png, info);
    for (int y = 0; y < expanded.height(); ++y) {
        const uint32_t* pixels = expanded.row(y);
        for (int x = 0; x < expanded.width(); ++x) {
            // The casts keep the lowest eight bits of each shift: 0xFF804020 becomes the bytes
            // 0x80, 0x40, 0x20.
            row[x * 3] = static_cast<unsigned char>(pixels[x] >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(pixels[x] >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(pixels[x]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

// The rows of an opaque picture as RGBA bytes (alpha 255); false after a
// library error.
bool writeOpaqueRgbaRows(png_structp png, png_infop info, const Picture& picture, unsigned char* row) {
    // Each row writer sets its own jump target, because a jump is only valid while the function
    // that called setjmp is still running.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height(); ++y) {
        const uint32_t* pixels = picture.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            // The colours can be copied unchanged because at alpha 255 premultiplied and straight
            // values are equal. The caller must have checked that the picture is opaque.
            row[x * 4] = static_cast<unsigned char>(pixels[x] >> 16);
            row[x * 4 + 1] = static_cast<unsigned char>(pixels[x] >> 8);
            row[x * 4 + 2] = static_cast<unsigned char>(pixels[x]);
            row[x * 4 + 3] = 0xFF;
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

// The rows of `picture` (premultiplied ARGB) as grey and straight alpha
// samples, the grey taken from the red channel; false after a library error.
bool writeGreyAlphaRows(png_structp png, png_infop info, const Picture& picture, unsigned char* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height(); ++y) {
        const uint32_t* pixels = picture.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            const unsigned alpha = pixels[x] >> 24, grey = (pixels[x] >> 16) & 0xFF;
            // Undoes the premultiplication with rounding: grey 64 at alpha 128 gives (16320 + 64)
            // / 128 = 128. Alpha 0 would divide by zero and yields 0 instead, and the limit of 255
            // catches a grey larger than its alpha.
            row[x * 2] = static_cast<unsigned char>(alpha ? std::min(255u, (grey * 255 + alpha / 2) / alpha) : 0);
            row[x * 2 + 1] = static_cast<unsigned char>(alpha);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

// The PNG file that `writeRows` makes of the picture, given a row of
// `bytesPerPixel` bytes a pixel to fill; empty on failure.
std::vector<unsigned char> pngFile(const Picture& picture, int bytesPerPixel,
                                   bool (*writeRows)(png_structp, png_infop, const Picture&, unsigned char*)) {
    // The buffer belongs to this function and not to the row writers, so an error that jumps
    // within a writer skips no destructor.
    std::vector<unsigned char> row(size_t(picture.width()) * bytesPerPixel);
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png && info) {
        png_set_write_fn(png, &out, appendBytes, nullptr);
        // Bytes gathered before an error are thrown away, so a caller gets either a whole file or
        // nothing.
        if (!writeRows(png, info, picture, row.data())) out.clear();
    }
    // Reached after success and failure alike, since the writers return here even after an error.
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

// The mask ignores alpha, so fully transparent pixels, which are 0 when premultiplied, count as
// black. A picture without pixels does too.
bool blackInk(const Picture& picture) {
    for (uint32_t pixel : picture.pixels())
        if ((pixel & 0xFFFFFF) != 0) return false;
    return true;
}

std::vector<unsigned char> greyAlphaPng(const Picture& picture) {
    return pngFile(picture, 2, writeGreyAlphaRows);
}

std::vector<unsigned char> rgb565Png(int width, int height, const std::vector<uint16_t>& words) {
    return pngFile(decode16(words, width, height, TextureFormat::RGB565), 3, writeRgbRows);
}

bool writePicture(const std::string& path, const Picture& picture, TextureReport* report) {
    FormChoice choice;
    // Opacity is tested first, so a picture that is both opaque and black goes the RGB565 way and
    // not the AI88 one.
    if (opaque(picture)) {
        choice = chooseForm(picture, {}, {TextureFormat::RGB565});
    } else if (blackInk(picture)) {
        choice.format = TextureFormat::AI88;  // exactly the picture
        choice.measure = measureForm(picture, picture, TextureFormat::AI88, {});
    } else {
        choice = chooseForm(picture, {}, {});
    }
    // The report is filled before anything is written, so it is set even when the write fails. A
    // 190 by 210 picture counts as 79800 bytes at 16 bits a pixel and 159600 at 32. Only the
    // report's copy of the words is cleared, as the encoding below still needs the original.
    if (report) {
        const size_t bytes = size_t(picture.width()) * picture.height() * bitsPerPixel(choice.format) / 8;
        *report = TextureReport{std::filesystem::path(path).filename().string(), picture.width(), picture.height(),
                                bytes, choice};
        report->choice.words.clear();
    }
    std::vector<unsigned char> bytes;
    if (choice.format == TextureFormat::AI88)
        bytes = greyAlphaPng(picture);
    else if (choice.format == TextureFormat::RGB565)
        bytes = rgb565Png(picture.width(), picture.height(), choice.words);
    else if (opaque(picture))
        bytes = pngFile(picture, 4, writeOpaqueRgbaRows);  // read as it is uploaded: nothing widens it then
    else
        return writePng(path, picture);
    // Empty bytes mean that the encoding failed, and then the path is not touched at all.
    return !bytes.empty() && writeFileAtomically(path, bytes.data(), bytes.size());
}

}  // namespace art
