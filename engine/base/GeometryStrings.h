#pragma once
// Points, sizes and rectangles from the brace notation of sprite-sheet
// property lists: "{x,y}", "{w,h}" and "{{x,y},{w,h}}". A text that does not
// parse gives the zero value; nothing is logged.
#include <string>
#include <vector>

#include "math/Geometry.h"
#include "math/Vec2.h"

namespace ge {

Vec2 PointFromString(const std::string& text);
Size SizeFromString(const std::string& text);
Rect RectFromString(const std::string& text);

// Splits the content of the first "{...}" in text at its comma. True with
// exactly two non-empty pieces in pieces; otherwise false with pieces empty.
// Pieces are not trimmed.
bool splitWithForm(const std::string& text, std::vector<std::string>& pieces);

}  // namespace ge
