#pragma once
// Text alignments shared by labels, text textures and the device's text
// renderer, and the description of system-font text.
#include <string>

#include "base/Types.h"
#include "math/Geometry.h"

namespace ge {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

struct FontShadow {
    bool shadowEnabled = false;
    Size shadowOffset;
    float shadowBlur = 0.0f;
    float shadowOpacity = 0.0f;
};

struct FontStroke {
    bool strokeEnabled = false;
    Color3B strokeColor = Color3B::BLACK;
    float strokeSize = 0.0f;
};

// System-font text: font name, size in points, alignment inside the
// dimensions (zero: as large as the text needs), fill colour, shadow, stroke.
struct FontDefinition {
    std::string fontName;
    int fontSize = 0;
    TextHAlignment alignment = TextHAlignment::CENTER;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    Size dimensions;
    Color3B fontFillColor = Color3B::WHITE;
    FontShadow shadow;
    FontStroke stroke;
};

}  // namespace ge
