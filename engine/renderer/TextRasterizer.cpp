/*
 * Holds a process-wide function pointer, null until set, behind a setter and a getter.
 */
#include "renderer/TextRasterizer.h"

namespace ge {

namespace {
TextRasterizer s_rasterizer = nullptr;
}  // namespace

void setTextRasterizer(TextRasterizer rasterizer) { s_rasterizer = rasterizer; }

TextRasterizer getTextRasterizer() { return s_rasterizer; }

}  // namespace ge
