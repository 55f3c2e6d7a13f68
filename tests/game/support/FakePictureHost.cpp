/*
 * Makes pictures of one colour as encoded bytes, and counts the requests that came for a path. The
 * three formats start from the same raw RGBA buffer: PNG and JPEG go through the engine's image
 * writer and a temporary file, differing only in the file name, while libwebp encodes WebP in
 * memory.
 */
#include "FakePictureHost.h"

#include <webp/encode.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/platform/TempFolder.h"
#include "renderer/Image.h"

namespace game_test {

namespace {

std::vector<unsigned char> pixels(int width, int height, FakePictureHost::RGBA colour) {
    // Four bytes a pixel, row after row without padding: 8 x 8 gives 256 bytes. The sizes are
    // widened before multiplying, so the product can't overflow an int.
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 4; ++c) rgba[i + c] = colour[c];
    }
    return rgba;
}

// The engine's image writer, through a file.
std::string encoded(int width, int height, FakePictureHost::RGBA colour, const char* name) {
    const std::vector<unsigned char> rgba = pixels(width, height, colour);
    auto* image = new ge::Image();
    // Stays empty when the image can't be set up or saved, so a caller sees a failure as an empty
    // string.
    std::string bytes;
    if (image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8)) {
        ge::test::TempFolder folder;
        const std::string path = folder / name;
        if (image->saveToFile(path, false)) {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    // Gives back the reference that came with new, whether or not the steps above succeeded.
    image->release();
    return bytes;
}

}  // namespace

size_t FakePictureHost::requestsFor(const std::string& path) const {
    size_t count = 0;
    for (const ge::test::ReceivedRequest& request : _http.requests()) count += request.path == path ? 1 : 0;
    return count;
}

std::string FakePictureHost::png(int width, int height, RGBA colour) {
    return encoded(width, height, colour, "picture.png");
}

std::string FakePictureHost::jpeg(int width, int height, RGBA colour) {
    return encoded(width, height, colour, "picture.jpg");
}

std::string FakePictureHost::webp(int width, int height, RGBA colour) {
    const std::vector<unsigned char> rgba = pixels(width, height, colour);
    uint8_t* output = nullptr;
    // The stride is in bytes, not pixels: a picture 8 wide has rows of 32.
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &output);
    std::string bytes(reinterpret_cast<const char*>(output), size);
    // libwebp allocated the buffer, so it goes back through WebPFree, after the copy into bytes.
    WebPFree(output);
    return bytes;
}

}  // namespace game_test
