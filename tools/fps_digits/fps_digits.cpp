// Makes the statistics glyph image that the engine carries inside itself:
// 999 x 54 RGBA, the 81 characters "." to "~" in one row of 12 x 32 cells
// from the left edge, white ink with anti-aliased alpha in pixel rows 9 to 31
// of each cell, the rest transparent. Writes the PNG and a C++ source that
// holds its bytes.
//
//   ge-fps-digits <out.png> <out.cpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Glyphs.inc"
#include "png_writer/PngWriter.h"

namespace {

constexpr int kWidth = 999;
constexpr int kHeight = 54;
constexpr int kCellWidth = 12;
constexpr int kFirstInkRow = 10;  // the dots fill rows 10 to 30
constexpr int kDotWidth = 2;
constexpr int kDotHeight = 3;
constexpr int kSamples = 4;  // per pixel and axis

// Coverage of one dot at (0, 0) to (kDotWidth, kDotHeight) at point (x, y):
// a rounded block, slightly larger than its cell so that neighbours join.
bool insideDot(float x, float y) {
    const float cx = kDotWidth / 2.0f, cy = kDotHeight / 2.0f;
    const float hx = kDotWidth / 2.0f + 0.25f, hy = kDotHeight / 2.0f + 0.25f;
    const float r = 0.8f;
    const float dx = std::fabs(x - cx) - (hx - r);
    const float dy = std::fabs(y - cy) - (hy - r);
    if (dx <= 0 || dy <= 0) return std::fabs(x - cx) <= hx && std::fabs(y - cy) <= hy;
    return dx * dx + dy * dy <= r * r;
}

std::vector<unsigned char> drawImage() {
    std::vector<float> ink(static_cast<size_t>(kWidth * kHeight), 0.0f);
    for (int g = 0; g < 81; ++g) {
        const int cellX = g * kCellWidth + 1;
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (kGlyphs[g][row][col] != '#') continue;
                const float x0 = static_cast<float>(cellX + col * kDotWidth);
                const float y0 = static_cast<float>(kFirstInkRow + row * kDotHeight);
                // The pixels the dot may touch.
                for (int py = static_cast<int>(y0) - 1; py <= static_cast<int>(y0) + kDotHeight; ++py) {
                    for (int px = static_cast<int>(x0) - 1; px <= static_cast<int>(x0) + kDotWidth; ++px) {
                        int hits = 0;
                        for (int sy = 0; sy < kSamples; ++sy) {
                            for (int sx = 0; sx < kSamples; ++sx) {
                                const float x = px + (sx + 0.5f) / kSamples - x0;
                                const float y = py + (sy + 0.5f) / kSamples - y0;
                                if (insideDot(x, y)) ++hits;
                            }
                        }
                        float& cell = ink[static_cast<size_t>(py * kWidth + px)];
                        cell = std::fmax(cell, static_cast<float>(hits) / (kSamples * kSamples));
                    }
                }
            }
        }
    }
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth * kHeight * 4), 0);
    for (size_t i = 0; i < ink.size(); ++i) {
        const auto alpha = static_cast<unsigned char>(std::lround(ink[i] * 255.0f));
        if (alpha == 0) continue;
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = alpha;
    }
    return rgba;
}

std::string cppSource(const std::vector<unsigned char>& png) {
    std::string text =
        "// Made by tools/fps_digits at build time: the statistics glyph image (PNG).\n"
        "#include \"director/FPSImages.h\"\n\n"
        "namespace {\n\nconst unsigned char kImage[] = {";
    char number[8];
    for (size_t i = 0; i < png.size(); ++i) {
        if (i % 16 == 0) text += "\n   ";
        std::snprintf(number, sizeof(number), " %u,", png[i]);
        text += number;
    }
    text +=
        "\n};\n\n}  // namespace\n\n"
        "const unsigned char* ge_fps_images_png() { return kImage; }\n"
        "unsigned int ge_fps_images_len() { return sizeof(kImage); }\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <out.png> <out.cpp>\n", argv[0]);
        return 2;
    }
    const std::vector<unsigned char> png = ge::tools::encodePNG(drawImage(), kWidth, kHeight);
    if (png.empty()) {
        std::fprintf(stderr, "ge-fps-digits: the PNG could not be encoded\n");
        return 1;
    }
    if (!ge::tools::writeFile(argv[1], png) || !ge::tools::writeFile(argv[2], cppSource(png))) {
        std::fprintf(stderr, "ge-fps-digits: cannot write %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
