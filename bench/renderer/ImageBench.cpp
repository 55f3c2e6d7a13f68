// Decoding a 2048 x 2048 RGBA PNG through Image against libpng alone.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "renderer/Image.h"

namespace {

// Encodes one PNG in memory, then times decoding it through ge::Image and through libpng directly.
// The file is built once, before the timed loop of whichever benchmark runs first, and both then
// read the same bytes. libpng reaches memory through two callbacks, one appending to a vector, the
// other copying from a moving offset. Both benchmarks count decoded bytes, so their throughputs
// compare directly.
constexpr int kImageSize = 2048;

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Gradients with a little noise and varying alpha, so that the file neither
// compresses to nothing nor is all noise.
std::vector<uint8_t> makePng() {
    std::vector<uint8_t> out;
    std::vector<uint8_t> row(size_t(kImageSize) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callback given, libpng reports a failure in the calls below by jumping back
    // here, and the caller gets an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, kImageSize, kImageSize, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // A fixed seed gives the same pixels, and so the same decoding work, on every run.
    uint32_t seed = 12345;
    for (int y = 0; y < kImageSize; ++y) {
        for (int x = 0; x < kImageSize; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint8_t* p = &row[size_t(x) * 4];
            p[0] = uint8_t(x / 8);
            p[1] = uint8_t(y / 8);
            // The top three bits of the seed add 0 to 7; the sum may wrap, as 4094 / 16 + 7 = 262
            // becomes 6.
            p[2] = uint8_t((x + y) / 16 + (seed >> 29));
            // Alpha stays between 192 and 255.
            p[3] = uint8_t(255 - ((x ^ y) & 0x3F));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

const std::vector<uint8_t>& pngFile() {
    static const std::vector<uint8_t> file = makePng();
    return file;
}

// Borrows the file's bytes, which must outlive the decoding.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void readBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // The offset never passes size, so the subtraction cannot wrap; png_error does not return, so
    // the copy is skipped.
    if (length > reader->size - reader->offset) png_error(png, "read past the end");
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

// libpng alone: the same rows into one buffer, no premultiplication.
bool decodeWithLibpng(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{file.data(), file.size(), 0};
    std::vector<png_bytep> rows(kImageSize);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readBytes);
    png_read_info(png, info);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // libpng writes straight into the caller's buffer, which must hold 2048 rows of 2048 * 4 =
    // 8192 bytes.
    for (int y = 0; y < kImageSize; ++y) rows[size_t(y)] = pixels.data() + size_t(y) * rowBytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void BM_ImageDecodePng2048(benchmark::State& state) {
    const std::vector<uint8_t>& file = pngFile();
    for (auto _ : state) {
        // Creating and releasing the image is part of the measured time.
        auto* image = new ge::Image();
        if (!image->initWithImageData(file.data(), ssize_t(file.size()))) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(image->getData());
        image->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize * kImageSize * 4);
}
BENCHMARK(BM_ImageDecodePng2048)->Unit(benchmark::kMillisecond);

void BM_LibpngDecodePng2048(benchmark::State& state) {
    const std::vector<uint8_t>& file = pngFile();
    // Allocated once and reused, so the timed loop leaves this allocation out.
    std::vector<uint8_t> pixels(size_t(kImageSize) * kImageSize * 4);
    for (auto _ : state) {
        if (!decodeWithLibpng(file, pixels)) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize * kImageSize * 4);
}
BENCHMARK(BM_LibpngDecodePng2048)->Unit(benchmark::kMillisecond);

}  // namespace
