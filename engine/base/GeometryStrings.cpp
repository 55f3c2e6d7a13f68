/*
 * Turns brace-delimited text into points, sizes and rectangles. splitWithForm cuts one pair into
 * two strings, which PointFromString and SizeFromString convert to floats. RectFromString first
 * cuts its text into a point part and a size part and sends both through splitWithForm, so the
 * checks on a pair live in one place.
 */
#include "base/GeometryStrings.h"

#include "base/Utils.h"

namespace ge {

namespace {

float number(const std::string& piece) { return static_cast<float>(utils::atof(piece.c_str())); }

}  // namespace

bool splitWithForm(const std::string& text, std::vector<std::string>& pieces) {
    pieces.clear();
    if (text.empty()) return false;

    const size_t left = text.find('{');
    const size_t right = text.find('}');
    if (left == std::string::npos || right == std::string::npos || right < left) return false;

    const std::string content = text.substr(left + 1, right - left - 1);
    if (content.empty()) return false;
    // The content ends before the first "}", so only a second "{" can be found here: "{{1,2}"
    // yields "{1,2" and is refused.
    if (content.find_first_of("{}") != std::string::npos) return false;

    size_t start = 0;
    for (size_t comma = content.find(','); comma != std::string::npos;
         comma = content.find(',', start)) {
        pieces.push_back(content.substr(start, comma - start));
        start = comma + 1;
    }
    pieces.push_back(content.substr(start));

    // "{5}" gives one piece, "{1,2,3}" three, and "{1,}" two with the second empty; all of them
    // fail.
    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty()) {
        pieces.clear();
        return false;
    }
    return true;
}

Vec2 PointFromString(const std::string& text) {
    std::vector<std::string> pieces;
    if (!splitWithForm(text, pieces)) return Vec2::ZERO;
    return Vec2(number(pieces[0]), number(pieces[1]));
}

Size SizeFromString(const std::string& text) {
    std::vector<std::string> pieces;
    if (!splitWithForm(text, pieces)) return Size::ZERO;
    return Size(number(pieces[0]), number(pieces[1]));
}

Rect RectFromString(const std::string& text) {
    if (text.empty()) return Rect::ZERO;

    // The rectangle runs from the first "{" to the third "}".
    const size_t left = text.find('{');
    size_t right = text.find('}');
    // Steps from the first "}" to the third. The loop must stop at npos, because npos + 1 wraps to
    // 0 and the search would start over.
    for (int i = 0; i < 2 && right != std::string::npos; ++i) right = text.find('}', right + 1);
    if (left == std::string::npos || right == std::string::npos || right < left) return Rect::ZERO;
    const std::string content = text.substr(left + 1, right - left - 1);

    // The point ends at the first "}"; the comma after it starts the size.
    const size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos) return Rect::ZERO;
    // For "{{1,2},{3,4}}" the content is "{1,2},{3,4}" and pointEnd is 4, so the search finds the
    // comma at 5 and not the one inside the point at 2.
    const size_t comma = content.find(',', pointEnd);
    if (comma == std::string::npos) return Rect::ZERO;

    std::vector<std::string> point, size;
    if (!splitWithForm(content.substr(0, comma), point) ||
        !splitWithForm(content.substr(comma + 1), size))
        return Rect::ZERO;
    return Rect(number(point[0]), number(point[1]), number(size[0]), number(size[1]));
}

}  // namespace ge
