#pragma once
// Draws one textured quad straight onto the current GL surface, outside the
// renderer: the pictures and movies that views show over the game.
#include <GLES2/gl2.h>

namespace ge {

struct SurfaceVertex {
    float x, y;  // surface pixels, y growing downwards
    float u, v;  // texture coordinates
};

// The four corners in strip order; blending for premultiplied alpha or not.
// The GL viewport is set to the whole `width` x `height` surface for the
// draw and put back afterwards.
void drawSurfaceQuad(GLuint texture, bool premultiplied, const SurfaceVertex (&corners)[4], int width, int height);

// Copies a texture of the surface's size over the whole current surface,
// texel for pixel, without blending (a kept frame shown in a window).
void copySurfaceTexture(GLuint texture, int width, int height);

}  // namespace ge
