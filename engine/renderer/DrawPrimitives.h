#pragma once
// Immediate drawing helpers: GL calls at once, outside the renderer's queues,
// with a program made on first use. Call them only while the renderer draws
// (from a custom command). Main thread only.
#include "math/Vec2.h"

namespace ge {
namespace DrawPrimitives {

// Takes the "ShaderPosition_uColor" program and its uniform locations once.
void init();
// Releases the program (the director's teardown).
void free();

// A line strip through the points, closed into a loop when closePolygon, in
// the draw colour (white) with the director's current model-view.
void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon);

}  // namespace DrawPrimitives
}  // namespace ge
