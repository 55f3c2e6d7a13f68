#pragma once
// The text engine Texture2D::initWithString draws with: the platform's
// device, handed down by the director as it starts, so that the renderer
// never calls up to it.
#include "base/Data.h"
#include "renderer/FontDefinition.h"

namespace ge {

// Draws the text in the definition's font, aligned by `align` (the device's
// text alignment code), into width x height x 4 bytes of RGBA, premultiplied
// when it says so. Empty on failure, with the outputs untouched.
using TextRasterizer = Data (*)(const char* text, const FontDefinition& definition, int align, int& width,
                                int& height, bool& hasPremultipliedAlpha);

void setTextRasterizer(TextRasterizer rasterizer);
// Null until set.
TextRasterizer getTextRasterizer();

}  // namespace ge
