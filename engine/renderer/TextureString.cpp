// Texture2D: textures of system-font text.
#include <cstdlib>

#include "base/Data.h"
#include "base/Log.h"
#include "base/Services.h"
#include "renderer/FontDefinition.h"
#include "renderer/TextRasterizer.h"
#include "renderer/Texture2D.h"

namespace ge {

namespace {

// The device's alignment code, or 0 for a vertical alignment it lacks.
int alignmentCode(const FontDefinition& definition) {
    // Stays 0 when no case matches, which the caller takes as a refusal.
    int vertical = 0;
    switch (definition.vertAlignment) {
        case TextVAlignment::TOP: vertical = 1; break;
        case TextVAlignment::CENTER: vertical = 3; break;
        case TextVAlignment::BOTTOM: vertical = 2; break;
    }
    if (vertical == 0) return 0;
    // Right alignment, like any value other than left or centre, keeps 2.
    int horizontal = 2;
    if (definition.alignment == TextHAlignment::LEFT) {
        horizontal = 1;
    } else if (definition.alignment == TextHAlignment::CENTER) {
        horizontal = 3;
    }
    // The vertical code fills the high four bits and the horizontal one the low four: top left
    // gives 0x11, centred both ways 0x33.
    return vertical << 4 | horizontal;
}

}  // namespace

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition) {
    if (!text || !*text) return false;
    const int code = alignmentCode(textDefinition);
    if (code == 0) return false;

    const float scale = Services::getInstance()->getContentScaleFactor();
    // Scaling works on a copy, so the caller's definition keeps its unscaled sizes.
    FontDefinition definition = textDefinition;
    // The cast drops the fraction: size 15 at scale 1.5 becomes 22.
    definition.fontSize = static_cast<int>(static_cast<float>(definition.fontSize) * scale);
    definition.dimensions.width *= scale;
    definition.dimensions.height *= scale;
    definition.stroke.strokeSize *= scale;
    definition.shadow.shadowEnabled = false;

    const TextRasterizer rasterize = getTextRasterizer();
    if (!rasterize) {
        log("Texture2D::initWithString: no text engine was installed");
        return false;
    }
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    const Data data = rasterize(text, definition, code, width, height, premultiplied);
    if (data.isNull()) return false;

    PixelFormat format = getDefaultAlphaPixelFormat();
    // Points into `data`, which must therefore outlive the upload below.
    unsigned char* pixels = data.getBytes();
    ssize_t length = data.getSize();
    if (format == PixelFormat::AUTO || format == PixelFormat::RGBA8888) {
        format = PixelFormat::RGBA8888;
    } else {
        // When nothing can be converted, this returns RGBA8888 and hands back the input pointer,
        // so `format` must come from the result, not from the format asked for.
        format = convertDataToFormat(data.getBytes(), data.getSize(), PixelFormat::RGBA8888, format, &pixels, &length);
    }
    const bool uploaded = initWithData(pixels, length, format, width, height,
                                       Size(static_cast<float>(width), static_cast<float>(height)));
    // Only a conversion allocates a buffer of its own; otherwise `pixels` still belongs to `data`
    // and must not be freed here.
    if (pixels != data.getBytes()) std::free(pixels);
    _hasPremultipliedAlpha = premultiplied;
    return uploaded;
}

}  // namespace ge
