// Saving an image's pixels as a PNG or a JPEG file.
#include <algorithm>
#include <cctype>
#include <vector>

#include "base/Log.h"
#include "files/AtomicFile.h"
#include "renderer/Image.h"
#include "renderer/ImageCodecs.h"

namespace ge {

namespace {

// RGB pixels from RGBA ones, dropping every fourth byte.
std::vector<uint8_t> dropAlpha(const unsigned char* rgba, size_t pixels) {
    // Pixel 2 goes from bytes 8 to 10 of the source to bytes 6 to 8 of the result.
    std::vector<uint8_t> rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
    return rgb;
}

// Straight-alpha RGBA pixels from premultiplied ones (the form PNG stores).
std::vector<uint8_t> unpremultiply(const unsigned char* rgba, size_t pixels) {
    std::vector<uint8_t> out(rgba, rgba + pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = &out[i * 4];
        // Alpha 0 would divide by zero and alpha 255 changes nothing, so both keep their bytes.
        if (p[3] == 0 || p[3] == 255) continue;
        // Adding half the alpha rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128
        // = 128. A colour above its alpha would pass 255 and is capped.
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255, (p[c] * 255 + p[3] / 2) / p[3]));
    }
    return out;
}

}  // namespace

bool Image::saveToFile(const std::string& filename, bool isToRGB) {
    const bool rgba = _renderFormat == Texture2D::PixelFormat::RGBA8888;
    if (!rgba && _renderFormat != Texture2D::PixelFormat::RGB888) {
        log("Image: only RGBA8888 and RGB888 images can be saved (\"%s\")", filename.c_str());
        return false;
    }
    if (_data == nullptr || _width <= 0 || _height <= 0) return false;

    std::string lower = filename;
    // The parameter is unsigned char because tolower is undefined for negative values, which bytes
    // outside ASCII can be in a plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The name decides the format: one containing .png in upper or lower case gives a PNG, any
    // other a JPEG.
    const bool png = lower.find(".png") != std::string::npos;
    const bool keepAlpha = png && hasAlpha() && !isToRGB;

    const size_t pixels = size_t(_width) * size_t(_height);
    std::vector<uint8_t> converted;
    // Points at the image's own pixels when no conversion is needed, otherwise into `converted`,
    // which has to live until the encoding is done.
    const unsigned char* source = _data;
    if (rgba && !keepAlpha) {
        // The colours are not divided by alpha here, so premultiplied pixels come out as if laid
        // over black.
        converted = dropAlpha(_data, pixels);
        source = converted.data();
    } else if (keepAlpha && _hasPremultipliedAlpha) {
        converted = unpremultiply(_data, pixels);
        source = converted.data();
    }

    std::vector<uint8_t> encoded;
    const bool ok = png ? encodePNG(source, _width, _height, keepAlpha ? 4 : 3, encoded)
                        : encodeJPEG(source, _width, _height, 100, encoded);
    if (!ok) {
        log("Image: \"%s\" could not be encoded", filename.c_str());
        return false;
    }
    // Reached only with a complete encoding, so a failure above leaves an existing file as it was.
    return writeFileAtomically(filename, encoded.data(), encoded.size());
}

}  // namespace ge
