#pragma once
// The geometry of the damage tracker's records: where a command's points
// fall in pixels, the part of a sprite's quad whose texels are not all
// clear, and a quad's shape as a textured parallelogram on screen.
#include <algorithm>
#include <cmath>
#include <limits>

#include "math/Geometry.h"
#include "math/Mat4.h"
#include "renderer/DamageTracker.h"
#include "renderer/VertexFormat.h"

namespace ge {

struct TextureCoverage;

inline Rect toRect(const PixelRect& r) {
    return Rect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                static_cast<float>(r.height));
}

// Whether every texture coordinate of the quad lies in [0, 1]. Beyond it the
// texture repeats, or its edge is drawn on (clamped) across the rest of the
// quad: what its texels say of the quad's parts no longer holds.
bool texCoordsInsideTexture(const V3F_C4B_T2F_Quad& q);

// The pixels a rectangle touches.
PixelRect toPixels(const Rect& r);

// Pixel bounds of points in a command's space, through the projection and
// model-view in one matrix and the viewport; a point behind the eye gives the
// whole surface. One pixel of margin each side covers the rasteriser's
// rounding.
class BoundsBuilder {
public:
    BoundsBuilder(const Mat4& mvp, const PixelRect& viewport, const PixelRect& surface)
        : _mvp(mvp), _viewport(viewport), _surface(surface) {}

    void reset() {
        _minX = _minY = std::numeric_limits<float>::max();
        _maxX = _maxY = std::numeric_limits<float>::lowest();
        _behind = false;
    }
    void add(float x, float y, float z) {
        const float* m = _mvp.m;
        const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
        if (!(w > 1e-6f)) {
            _behind = true;
            return;
        }
        const float cx = (m[0] * x + m[4] * y + m[8] * z + m[12]) / w;
        const float cy = (m[1] * x + m[5] * y + m[9] * z + m[13]) / w;
        const float px = static_cast<float>(_viewport.x) + (cx + 1.0f) * 0.5f * static_cast<float>(_viewport.width);
        const float py = static_cast<float>(_viewport.y) + (cy + 1.0f) * 0.5f * static_cast<float>(_viewport.height);
        addPixel(px, py);
    }
    // A point already in pixels (project's answer); null: behind the eye.
    void addPixel(const float* p) {
        if (!p) {
            _behind = true;
            return;
        }
        addPixel(p[0], p[1]);
    }
    void addPixel(float px, float py) {
        _minX = std::min(_minX, px);
        _maxX = std::max(_maxX, px);
        _minY = std::min(_minY, py);
        _maxY = std::max(_maxY, py);
    }
    // The point in pixels; false behind the eye.
    bool project(const Vec3& p, float out[2]) const {
        const float* m = _mvp.m;
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (!(w > 1e-6f)) return false;
        const float cx = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
        const float cy = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
        out[0] = static_cast<float>(_viewport.x) + (cx + 1.0f) * 0.5f * static_cast<float>(_viewport.width);
        out[1] = static_cast<float>(_viewport.y) + (cy + 1.0f) * 0.5f * static_cast<float>(_viewport.height);
        return true;
    }
    PixelRect bounds() const {
        if (_behind) return _surface;
        if (!(_minX <= _maxX && _minY <= _maxY)) return {};
        // Far outside the surface: clipped before the float becomes an int.
        const float limit = 1e7f;
        const int x0 = static_cast<int>(std::floor(std::max(_minX, -limit))) - 1;
        const int y0 = static_cast<int>(std::floor(std::max(_minY, -limit))) - 1;
        const int x1 = static_cast<int>(std::ceil(std::min(_maxX, limit))) + 1;
        const int y1 = static_cast<int>(std::ceil(std::min(_maxY, limit))) + 1;
        return PixelRect{x0, y0, x1 - x0, y1 - y0}.intersection(_surface);
    }

private:
    Mat4 _mvp;
    PixelRect _viewport;
    PixelRect _surface;
    float _minX = 0, _minY = 0, _maxX = 0, _maxY = 0;
    bool _behind = false;
};

// The part of a sprite's quad whose texels are not all clear, as four
// corners in the quad's space; the rest of it leaves the pixels as they are
// when clear texels draw nothing (the plain texture-and-colour programs, a
// blend that keeps the destination for a zero source). Answers 0 (nothing is
// drawn), 4 (the corners) or -1 (the whole quad: not a parallelogram in
// space and texture, texture coordinates outside it, or nothing to cut).
// Sprites of one frame share their texture part, so the last answer is
// kept: forgetLastTexturePart at the start of each frame's listing
// (coverages change between frames).
int unclearPart(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage, Vec3 corners[4]);
void forgetLastTexturePart();

// The quad as a textured parallelogram on screen, for the damage tracker,
// from its corners in pixels (tl, tr, bl, br); false when it is not one. A
// projection that maps a parallelogram to a parallelogram is affine on its
// plane, so the corners tell. Not one either when its texture coordinates
// leave the texture.
bool shapeOf(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage, GLuint texture, const float* o,
             const float* a, const float* b, const float* d, DamageTracker::Shape& shape);

}  // namespace ge
