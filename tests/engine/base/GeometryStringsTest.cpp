/*
 * Checks the parsers that turn text such as "{1,2}" into a point, a size or a rectangle, and the
 * splitter that cuts such text into two raw pieces. Each test walks a table of inputs and expected
 * results, so a new rule is one more row. Text whose braces or commas do not fit is expected to
 * give an empty list or all zeros, not a partly filled result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GeometryStrings.h"

namespace ge {
namespace {

// Text before the first opening brace and after its closing one is ignored, so "{3,4}{5,6}" gives
// "3" and "4". Pieces keep their spaces and need not be numbers, but neither may be empty.
TEST(GeometryStringsTest, SplitWithForm) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<std::string> pieces;
    } cases[] = {
        {"{1,2}", true, {"1", "2"}},
        {" { 1.5 , -2 } ", true, {" 1.5 ", " -2 "}},
        {"xx{3,4}yy", true, {"3", "4"}},
        {"{a,b}", true, {"a", "b"}},
        {"{3,4}{5,6}", true, {"3", "4"}},
        {"", false, {}},
        {"1,2", false, {}},
        {"{1,2", false, {}},
        {"1,2}", false, {}},
        {"}1,2{", false, {}},
        {"{}", false, {}},
        {"{1}", false, {}},
        {"{,2}", false, {}},
        {"{1,}", false, {}},
        {"{,}", false, {}},
        {"{1,2,3}", false, {}},
        {"{{1,2}}", false, {}},
        {"{1,{2}", false, {}},
    };
    for (const Case& c : cases) {
        // The stale entry shows that a failed split empties the output and a good one replaces it
        // instead of appending.
        std::vector<std::string> pieces{"left over"};
        EXPECT_EQ(splitWithForm(c.text, pieces), c.ok) << c.text;
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

// Reading a number stops at the first character that cannot continue it: "12px" gives 12 and
// "7.5.5" gives 7.5.
TEST(GeometryStringsTest, PointAndSize) {
    struct Case {
        const char* text;
        float x, y;
    } cases[] = {
        {"{1,2}", 1, 2},
        {"{ 1.5 , -2 }", 1.5f, -2},
        {"xx{3,4}yy", 3, 4},
        {"{-0.25,1e2}", -0.25f, 100},
        {"{12px,7.5.5}", 12, 7.5f},
        // Only seven digits after the point are read.
        {"{0.123456789,5}", 0.1234567f, 5},
        // Passes the splitter, but holds no numbers.
        {"{a,b}", 0, 0},
        {"{1,2,3}", 0, 0},
        {"{1}", 0, 0},
        {"{,2}", 0, 0},
        {"{1,}", 0, 0},
        {"{}", 0, 0},
        {"1,2", 0, 0},
        {"{{1,2}}", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const Vec2 p = PointFromString(c.text);
        EXPECT_EQ(p.x, c.x) << c.text;
        EXPECT_EQ(p.y, c.y) << c.text;
        const Size s = SizeFromString(c.text);
        EXPECT_EQ(s.width, c.x) << c.text;
        EXPECT_EQ(s.height, c.y) << c.text;
    }
}

// One closing brace too many is accepted, but one too few gives the zero rectangle, as does a
// missing comma between the pairs.
TEST(GeometryStringsTest, Rect) {
    struct Case {
        const char* text;
        Rect rect;
    } cases[] = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {"{{-1.5, 2},{ 30 ,40.25}}", {-1.5f, 2, 30, 40.25f}},
        {"  {{0,0},{1022,1363}}  tail", {0, 0, 1022, 1363}},
        {"{ {1,2} , {3,4} }", {1, 2, 3, 4}},
        {"{{1,2},{3,4}}}", {1, 2, 3, 4}},
        {"{{1,2},{3,4}", Rect::ZERO},
        {"{{1,2}{3,4}}", Rect::ZERO},
        {"{{1,2},{3}}", Rect::ZERO},
        {"{{1,2,5},{3,4}}", Rect::ZERO},
        {"{{1},{2,3,4}}", Rect::ZERO},
        {"{1,2,3,4}", Rect::ZERO},
        {"{{},{}}", Rect::ZERO},
        {"}}}{{1,2},{3,4}", Rect::ZERO},
        {"", Rect::ZERO},
    };
    for (const Case& c : cases) {
        const Rect r = RectFromString(c.text);
        EXPECT_EQ(r.origin.x, c.rect.origin.x) << c.text;
        EXPECT_EQ(r.origin.y, c.rect.origin.y) << c.text;
        EXPECT_EQ(r.size.width, c.rect.size.width) << c.text;
        EXPECT_EQ(r.size.height, c.rect.size.height) << c.text;
    }
}

}  // namespace
}  // namespace ge
