#pragma once
// Generated sprite sheets: every frame is a small picture whose pixels all
// differ (red grows to the right, green upwards, blue names the frame), packed
// into one texture as a sheet packer would (rotated frames turned a quarter
// clockwise), described by a property list of format 0, 1, 2 or 3.
#include <string>
#include <vector>

#include "support/GLTestContext.h"

namespace ge::test {

struct SheetFrame {
    std::string name;
    int x, y;      // top-left of the frame's area in the texture, in pixels
    int w, h;      // trimmed size as shown
    int ow, oh;    // untrimmed size
    int offX, offY;
    bool rotated;
};

// The colour of pixel (sx, sy) of frame i, sy counted from the frame's bottom.
inline RGBA sheetColour(int i, int sx, int sy) {
    return RGBA{static_cast<uint8_t>(20 + sx * 25), static_cast<uint8_t>(20 + sy * 25),
                static_cast<uint8_t>(60 + i * 45), 255};
}

constexpr int kSheetWidth = 40;
constexpr int kSheetHeight = 12;
const RGBA kSheetFill{255, 0, 255, 255};

// The sheet's pixels, top row first.
inline std::vector<RGBA> sheetPixels(const std::vector<SheetFrame>& frames) {
    std::vector<RGBA> pixels(kSheetWidth * kSheetHeight, kSheetFill);
    for (size_t i = 0; i < frames.size(); ++i) {
        const SheetFrame& f = frames[i];
        const int areaW = f.rotated ? f.h : f.w;
        const int areaH = f.rotated ? f.w : f.h;
        for (int r = 0; r < areaH; ++r) {
            for (int c = 0; c < areaW; ++c) {
                const int sx = f.rotated ? r : c;
                const int sy = f.rotated ? c : f.h - 1 - r;
                pixels[(f.y + r) * kSheetWidth + f.x + c] = sheetColour(static_cast<int>(i), sx, sy);
            }
        }
    }
    return pixels;
}

inline std::string plistKey(const std::string& key) { return "<key>" + key + "</key>"; }
inline std::string plistString(const std::string& key, const std::string& value) {
    return plistKey(key) + "<string>" + value + "</string>";
}
inline std::string plistInt(const std::string& key, int value) {
    return plistKey(key) + "<integer>" + std::to_string(value) + "</integer>";
}
inline std::string plistBool(const std::string& key, bool value) {
    return plistKey(key) + (value ? "<true/>" : "<false/>");
}
inline std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}
inline std::string pairText(int a, int b) { return "{" + std::to_string(a) + "," + std::to_string(b) + "}"; }

// The property list of a sheet; `metadata` is the inside of the metadata
// dictionary (empty: no metadata at all). Format 3 gives every frame the
// aliases "<name>_a" and "<name>_b".
inline std::string sheetPlist(int format, const std::vector<SheetFrame>& frames, const std::string& metadata) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict>" +
        plistKey("frames") + "<dict>";
    for (const SheetFrame& f : frames) {
        out += plistKey(f.name) + "<dict>";
        switch (format) {
            case 0:
                // A negative untrimmed height counts by its absolute value.
                out += plistInt("x", f.x) + plistInt("y", f.y) + plistInt("width", f.w) + plistInt("height", f.h) +
                       plistInt("offsetX", f.offX) + plistInt("offsetY", f.offY) + plistInt("originalWidth", f.ow) +
                       plistInt("originalHeight", -f.oh);
                break;
            case 1:
            case 2:
                out += plistString("frame", rectText(f.x, f.y, f.w, f.h)) +
                       plistString("offset", pairText(f.offX, f.offY)) +
                       plistString("sourceSize", pairText(f.ow, f.oh));
                if (format == 2) out += plistBool("rotated", f.rotated);
                break;
            default:
                out += plistString("spriteSize", pairText(f.w, f.h)) +
                       plistString("spriteOffset", pairText(f.offX, f.offY)) +
                       plistString("spriteSourceSize", pairText(f.ow, f.oh)) +
                       plistString("textureRect", rectText(f.x, f.y, 99, 99)) + plistBool("textureRotated", f.rotated) +
                       plistKey("aliases") + "<array><string>" + f.name + "_a</string><string>" + f.name +
                       "_b</string></array>";
                break;
        }
        out += "</dict>";
    }
    out += "</dict>";
    if (!metadata.empty()) out += plistKey("metadata") + "<dict>" + metadata + "</dict>";
    out += "</dict></plist>\n";
    return out;
}

// The frames a sheet of the format can describe (rotation from format 2 on).
inline std::vector<SheetFrame> sheetFrames(int format) {
    std::vector<SheetFrame> frames = {
        {"plain", 1, 2, 5, 3, 5, 3, 0, 0, false},
        {"trim", 8, 1, 4, 6, 8, 10, 1, -1, false},
    };
    if (format >= 2) {
        frames.push_back({"rot", 14, 2, 6, 3, 6, 3, 0, 0, true});
        frames.push_back({"rottrim", 20, 3, 4, 5, 8, 9, -1, 1, true});
    }
    return frames;
}

}  // namespace ge::test
