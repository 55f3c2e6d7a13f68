// WebP reading through libwebp.
#include <webp/decode.h>

#include <cstdlib>

#include "base/Log.h"
#include "base/PagedBlock.h"
#include "renderer/Image.h"

namespace ge {

bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    // This reads only the header, which gives the size needed to allocate the pixels before
    // decoding.
    if (WebPGetFeatures(data, size_t(dataLen), &config.input) != VP8_STATUS_OK) return false;
    if (config.input.width <= 0 || config.input.height <= 0) return false;

    const size_t size = size_t(config.input.width) * size_t(config.input.height) * 4;
    _data = static_cast<unsigned char*>(allocatePagedBlock(size));
    if (_data == nullptr) return false;
    _dataLen = ssize_t(size);
    _width = config.input.width;
    _height = config.input.height;
    _renderFormat = Texture2D::PixelFormat::RGBA8888;

    config.output.colorspace = MODE_RGBA;
    // libwebp writes straight into _data and doesn't own it: WebPFreeDecBuffer leaves the block
    // alone, so the failure path frees it separately.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = _data;
    // Rows follow each other without padding: a width of 100 gives a stride of 400 bytes, and 50
    // rows fill the 20000 bytes allocated.
    config.output.u.RGBA.stride = _width * 4;
    config.output.u.RGBA.size = size;
    if (WebPDecode(data, size_t(dataLen), &config) != VP8_STATUS_OK) {
        log("Image: the WebP data could not be decoded");
        WebPFreeDecBuffer(&config.output);
        freePagedBlock(_data);
        // Cleared so that the image keeps no pointer to the freed block.
        _data = nullptr;
        _dataLen = 0;
        return false;
    }
    WebPFreeDecBuffer(&config.output);
    // WebP pixels carry straight (not premultiplied) alpha.
    _hasPremultipliedAlpha = false;
    return true;
}

}  // namespace ge
