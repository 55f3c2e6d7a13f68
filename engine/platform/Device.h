#pragma once
// The device services the engine needs from the platform: the accelerometer
// (its samples arrive as EventAcceleration events through the director's
// event dispatcher) and system-font text rendered into RGBA bitmaps for
// system-font labels and text textures.
#include <string>
#include <vector>

#include "base/Data.h"
#include "math/Geometry.h"

namespace ge {

struct FontDefinition;

class Device {
public:
    // The alignment code of a text bitmap: the low four bits the horizontal
    // alignment (1 left, 2 right, 3 centre), the high four the vertical one
    // (1 top, 2 bottom, 3 centre).
    enum class TextAlign {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    static void setAccelerometerEnabled(bool isEnabled);
    static void setAccelerometerInterval(float interval);

    // The text drawn in the definition's font (a font file of that name
    // packaged with the game, else an installed family of that name, else
    // the default sans serif) into width x height x 4 bytes of premultiplied
    // RGBA. Empty on failure (no text, no font, a bitmap larger than the
    // largest texture), with the outputs untouched.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);
    // The size the text takes in the font (name and size in points) within
    // the constraint (a side of 0 or less is unbounded), in whole pixels.
    static Size measureText(const std::string& text, const std::string& fontName, int fontSize,
                            const Size& constraint);
    // Starts loading the font (as getTextureDataForText finds it) at these
    // sizes off the calling thread, so that its first text later does not
    // wait for the loading. Returns at once.
    static void prepareSystemFont(const std::string& fontName, const std::vector<int>& pixelSizes);

private:
    Device() = delete;
};

}  // namespace ge
