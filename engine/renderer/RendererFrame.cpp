// The director's frame: kept passes, the damage tracker's records, and the
// frame drawn in full or where it changed.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

#include <xxhash.h>

#include "director/Director.h"
#include "platform/GLView.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/DrawHash.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/ParallelogramSpan.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureContent.h"
#include "renderer/TrianglesCommand.h"

namespace ge {

namespace {

// Group commands nest; deeper than this is a loop.
constexpr int kMaxGroupDepth = 64;

// The calling thread's CPU time, in milliseconds.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

bool isBlended(const BlendFunc& blend) { return !(blend.src == GL_ONE && blend.dst == GL_ZERO); }

Rect toRect(const PixelRect& r) {
    return Rect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                static_cast<float>(r.height));
}

PixelRect toPixels(const Rect& r) {
    const int x0 = static_cast<int>(std::floor(r.origin.x)), y0 = static_cast<int>(std::floor(r.origin.y));
    const int x1 = static_cast<int>(std::ceil(r.origin.x + r.size.width));
    const int y1 = static_cast<int>(std::ceil(r.origin.y + r.size.height));
    return {x0, y0, x1 - x0, y1 - y0};
}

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

// Whether every texture coordinate of the quad lies in [0, 1]. Beyond it the
// texture repeats, or its edge is drawn on (clamped) across the rest of the
// quad: what its texels say of the quad's parts no longer holds.
bool insideTexture(const V3F_C4B_T2F_Quad& q) {
    constexpr float kSlack = 1e-5f;
    for (const V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
        if (!(v->texCoords.u >= -kSlack && v->texCoords.u <= 1 + kSlack && v->texCoords.v >= -kSlack &&
              v->texCoords.v <= 1 + kSlack)) {
            return false;
        }
    }
    return true;
}

// The unclear part in s, t across the quad for its texture coordinates:
// what unclearPart answers but for the corners. Sprites of one frame share
// it, so the last answer is kept (for one frame's listing: coverages change
// between frames).
struct TexturePart {
    const TextureCoverage* coverage = nullptr;
    Tex2F t[4];
    int part = -1;
    float sMin = 0, sMax = 0, tMin = 0, tMax = 0;
};
TexturePart g_lastTexturePart;

int texturePart(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage, TexturePart& out);

// The part of a sprite's quad whose texels are not all clear, as four
// corners in the quad's space; the rest of it leaves the pixels as they are
// when clear texels draw nothing (the plain texture-and-colour programs, a
// blend that keeps the destination for a zero source). Answers 0 (nothing is
// drawn), 4 (the corners) or -1 (the whole quad: not a parallelogram in
// space and texture, texture coordinates outside it, or nothing to cut).
int unclearPart(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage, Vec3 corners[4]) {
    if (!insideTexture(q)) return -1;
    auto near = [](float a, float b, float scale) { return std::fabs(a - b) <= 1e-4f * (1.0f + std::fabs(scale)); };
    const Vec3 &p0 = q.tl.vertices, &ps = q.tr.vertices, &pt = q.bl.vertices, &p3 = q.br.vertices;
    const float span = std::fabs(ps.x - p0.x) + std::fabs(ps.y - p0.y) + std::fabs(pt.x - p0.x) + std::fabs(pt.y - p0.y);
    if (!near(p3.x, ps.x + pt.x - p0.x, span) || !near(p3.y, ps.y + pt.y - p0.y, span) ||
        !near(p3.z, ps.z + pt.z - p0.z, span)) {
        return -1;
    }
    TexturePart& part = g_lastTexturePart;
    const Tex2F t[4] = {q.tl.texCoords, q.tr.texCoords, q.bl.texCoords, q.br.texCoords};
    if (part.coverage != &coverage || std::memcmp(part.t, t, sizeof t) != 0) {
        part.coverage = &coverage;
        std::memcpy(part.t, t, sizeof t);
        part.part = texturePart(q, coverage, part);
    }
    if (part.part != 4) return part.part;
    const float sMin = part.sMin, sMax = part.sMax, tMin = part.tMin, tMax = part.tMax;
    auto at = [&](float s, float t) {
        return Vec3(p0.x + s * (ps.x - p0.x) + t * (pt.x - p0.x), p0.y + s * (ps.y - p0.y) + t * (pt.y - p0.y),
                    p0.z + s * (ps.z - p0.z) + t * (pt.z - p0.z));
    };
    corners[0] = at(sMin, tMin);
    corners[1] = at(sMax, tMin);
    corners[2] = at(sMin, tMax);
    corners[3] = at(sMax, tMax);
    return 4;
}

int texturePart(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage, TexturePart& out) {
    const float W = static_cast<float>(coverage.width), H = static_cast<float>(coverage.height);
    auto near = [](float a, float b, float scale) { return std::fabs(a - b) <= 1e-4f * (1.0f + std::fabs(scale)); };
    const Tex2F &t0 = q.tl.texCoords, &ts = q.tr.texCoords, &tt = q.bl.texCoords, &t3 = q.br.texCoords;
    if (!near(t3.u, ts.u + tt.u - t0.u, 1) || !near(t3.v, ts.v + tt.v - t0.v, 1)) return -1;
    // Texels under the quad, one more each side for the filter's reach.
    const float u0 = std::min({t0.u, ts.u, tt.u, t3.u}) * W, u1 = std::max({t0.u, ts.u, tt.u, t3.u}) * W;
    const float v0 = std::min({t0.v, ts.v, tt.v, t3.v}) * H, v1 = std::max({t0.v, ts.v, tt.v, t3.v}) * H;
    const int x0 = static_cast<int>(std::floor(u0)) - 1, x1 = static_cast<int>(std::ceil(u1)) + 1;
    const int y0 = static_cast<int>(std::floor(v0)) - 1, y1 = static_cast<int>(std::ceil(v1)) + 1;
    int box[4];
    if (!coverage.unclearBox(x0, y0, x1, y1, box)) return 0;
    const float bx0 = static_cast<float>(box[0] - 1), by0 = static_cast<float>(box[1] - 1);
    const float bx1 = static_cast<float>(box[2] + 1), by1 = static_cast<float>(box[3] + 1);
    if (bx0 <= u0 && by0 <= v0 && bx1 >= u1 && by1 >= v1) return -1;
    // Texels as s, t across the quad: texel = t0 + s (ts - t0) + t (tt - t0).
    const float texOrigin[2] = {t0.u * W, t0.v * H};
    const float texSide1[2] = {(ts.u - t0.u) * W, (ts.v - t0.v) * H};
    const float texSide2[2] = {(tt.u - t0.u) * W, (tt.v - t0.v) * H};
    if (std::fabs(texSide1[0] * texSide2[1] - texSide2[0] * texSide1[1]) < 1e-6f) return -1;
    ParallelogramSpan across;
    if (!spanOfBox(texOrigin, texSide1, texSide2, bx0, by0, bx1, by1, across)) return 0;
    out.sMin = across.sMin;
    out.sMax = across.sMax;
    out.tMin = across.tMin;
    out.tMax = across.tMax;
    return 4;
}

// The quad as a textured parallelogram on screen, for the damage tracker,
// from its corners in pixels (tl, tr, bl, br); false when it is not one. A
// projection that maps a parallelogram to a parallelogram is affine on its
// plane, so the corners tell. Not one either when its texture coordinates
// leave the texture.
bool shapeOf(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage, GLuint texture, const float* o,
             const float* a, const float* b, const float* d, DamageTracker::Shape& shape) {
    if (!insideTexture(q)) return false;
    const float span = std::fabs(a[0] - o[0]) + std::fabs(a[1] - o[1]) + std::fabs(b[0] - o[0]) + std::fabs(b[1] - o[1]);
    const float tolerance = 1e-3f * (1.0f + span);
    if (std::fabs(d[0] - (a[0] + b[0] - o[0])) > tolerance || std::fabs(d[1] - (a[1] + b[1] - o[1])) > tolerance) {
        return false;
    }
    const Tex2F &t0 = q.tl.texCoords, &ts = q.tr.texCoords, &tt = q.bl.texCoords, &t3 = q.br.texCoords;
    if (std::fabs(t3.u - (ts.u + tt.u - t0.u)) > 1e-4f || std::fabs(t3.v - (ts.v + tt.v - t0.v)) > 1e-4f) return false;
    const float W = static_cast<float>(coverage.width), H = static_cast<float>(coverage.height);
    shape.origin[0] = o[0];
    shape.origin[1] = o[1];
    shape.side1[0] = a[0] - o[0];
    shape.side1[1] = a[1] - o[1];
    shape.side2[0] = b[0] - o[0];
    shape.side2[1] = b[1] - o[1];
    shape.texOrigin[0] = t0.u * W;
    shape.texOrigin[1] = t0.v * H;
    shape.texSide1[0] = (ts.u - t0.u) * W;
    shape.texSide1[1] = (ts.v - t0.v) * H;
    shape.texSide2[0] = (tt.u - t0.u) * W;
    shape.texSide2[1] = (tt.v - t0.v) * H;
    shape.texture = texture;
    shape.generation = textureContentGeneration(texture);
    return true;
}

// Whether a clear texel drawn with the program and blend leaves the pixel.
bool clearDrawsNothing(const GLProgram* program, const GLProgram* plain, const GLProgram* plainNoMVP,
                       const BlendFunc& blend) {
    return program && (program == plain || program == plainNoMVP) &&
           (blend.dst == GL_ONE || blend.dst == GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

// ---- keeping the frame ---------------------------------------------------------

void Renderer::beginFrame(GLbitfield clearMask) {
    _inFrame = true;
    _unchanged = false;
    _eachPassAtOnce = false;
    _clearedAtOnce = false;
    _clearMask = clearMask;
    _passCount = 0;
    _scenePassEnd = std::numeric_limits<int>::max();
    _items.clear();
    _counted.clear();
}

void Renderer::keepPass() {
    if (static_cast<std::size_t>(_passCount) == _passes.size()) _passes.emplace_back();
    Pass& pass = _passes[static_cast<std::size_t>(_passCount++)];
    pass.queues.resize(_renderGroups.size());
    for (std::size_t i = 0; i < _renderGroups.size(); ++i) {
        _renderGroups[i].sort();
        std::swap(pass.queues[i], _renderGroups[i]);
    }
    std::swap(pass.transparent, _transparentRenderGroups);
    Director* director = Director::getInstance();
    pass.projection = director->getMatrix(Director::MatrixStackType::PROJECTION);
    pass.modelView = director->getMatrix(Director::MatrixStackType::MODELVIEW);
    GLint viewport[4] = {0, 0, 0, 0};
    if (glFunctionsLoaded()) gl().GetIntegerv(GL_VIEWPORT, viewport);
    pass.viewport = {viewport[0], viewport[1], viewport[2], viewport[3]};
}

void Renderer::drawEachPassAtOnce() {
    if (!_inFrame || _eachPassAtOnce) return;
    _eachPassAtOnce = true;
    // What was kept before is drawn now, before the next visit changes it.
    const int kept = _passCount;
    _passCount = 0;
    for (int i = 0; i < kept; ++i) {
        ++_passCount;
        drawKeptPassAtOnce();
    }
}

void Renderer::drawKeptPassAtOnce() {
    if (!_glViewAssigned || !glFunctionsLoaded() || _passCount <= 0) return;
    if (!_clearedAtOnce) {
        _clearedAtOnce = true;
        _stats = FrameStats{};
        notePlainPrograms();
        if (_clearMask) gl().Clear(_clearMask);
        _sceneCalls = {};
    }
    const int index = _passCount - 1;
    const Pass& pass = _passes[static_cast<std::size_t>(index)];
    const Calls start = callsSoFar();
    usePass(pass, true);
    drawQueues(pass.queues, pass.transparent);
    usePass(pass, false);
    if (index < _scenePassEnd) {
        _sceneCalls.batches += _drawnBatches - start.batches;
        _sceneCalls.vertices += _drawnVertices - start.vertices;
    }
    // Its commands are the next pass's now: nothing of it is kept.
    for (RenderQueue& queue : _passes[static_cast<std::size_t>(index)].queues) queue.clear();
    _passes[static_cast<std::size_t>(index)].transparent.clear();
}

void Renderer::setPartialRedraw(bool on) {
    _partialRedraw = on;
    _damage.reset();
}

void Renderer::endFrame() {
    if (!_inFrame) return;
    _inFrame = false;
    ++_frameNumber;
    if (!_glViewAssigned || !glFunctionsLoaded()) {
        clean();
        return;
    }
    GLView* view = Director::getInstance()->getOpenGLView();
    if (_eachPassAtOnce) {
        // Drawn in full already; the next frame is drawn in full too, as
        // nothing of this one was listed.
        _eachPassAtOnce = false;
        _passCount = 0;
        if (!_clearedAtOnce && _clearMask) gl().Clear(_clearMask);
        _damage.reset();
        _stats.surfacePixels = static_cast<double>(surfaceRect().area());
        _stats.redrawnPixels = _stats.surfacePixels;
        _stats.full = true;
        if (view) view->setFrameDamage(true, {});
        clean();
        return;
    }
    _stats = FrameStats{};
    // After the frame's commands are made: their programs are built by now.
    notePlainPrograms();
    const double trackingStart = _countPixels ? threadCpuMs() : 0;
    if (_partialRedraw || _countPixels) collectFrame();
    DamageTracker::Damage damage;
    if (_partialRedraw) {
        if (view) {
            markOverlays(view->getOverlayBoxes());
        }
        damage = _damage.endFrame(view ? view->getBufferAge() : 0);
    } else {
        damage.totalTiles = 0;
    }
    // Drawn in part only where that costs less than drawing it whole.
    if (!damage.full && !damage.rects.empty() && !cheaperInPart(damage.rects)) damage.full = true;
    if (_countPixels) _stats.trackingMs = threadCpuMs() - trackingStart;
    _stats.surfacePixels = static_cast<double>(surfaceRect().area());
    _stats.full = damage.full;
    _stats.changedTiles = damage.changedTiles;
    _stats.totalTiles = damage.totalTiles;
    if (damage.full) {
        drawFrameInFull();
        if (view) view->setFrameDamage(true, {});
    } else if (damage.rects.empty()) {
        _unchanged = true;
        _sceneCalls = {};
        if (view) view->setFrameDamage(false, {});
    } else {
        drawFrameIn(damage.rects);
        if (view) {
            std::vector<Rect> rects;
            rects.reserve(damage.rects.size());
            for (const PixelRect& r : damage.rects) rects.push_back(toRect(r));
            view->setFrameDamage(false, rects);
        }
    }
    // What the commands added while they ran is not drawn this frame.
    clean();
}

// The view draws its overlays only where the frame changed, over what the
// buffer kept; an overlay that moves, comes or goes, draws something else
// in its box (a new picture, a turn) or changes by itself, changes the frame
// under it.
void Renderer::markOverlays(const std::vector<GLView::OverlayBox>& overlays) {
    std::vector<StillOverlay> still;
    for (const GLView::OverlayBox& overlay : overlays) {
        if (overlay.changing) {
            _damage.markChanged(toPixels(overlay.box));
        } else {
            still.push_back({toPixels(overlay.box), overlay.content});
        }
    }
    if (still != _stillOverlays) {
        for (const StillOverlay& overlay : still) _damage.markChanged(overlay.box);
        for (const StillOverlay& overlay : _stillOverlays) _damage.markChanged(overlay.box);
        _stillOverlays = std::move(still);
    }
}

void Renderer::redrawLastFrameInFull() {
    if (!_glViewAssigned || !glFunctionsLoaded() || _inFrame) return;
    const FrameStats kept = _stats;
    const Calls keptCalls = _sceneCalls;
    drawFrameInFull();
    _stats = kept;
    _sceneCalls = keptCalls;
    clean();
}

// ---- drawing -------------------------------------------------------------------

void Renderer::usePass(const Pass& pass, bool push) {
    Director* director = Director::getInstance();
    if (push) {
        director->pushMatrix(Director::MatrixStackType::PROJECTION);
        director->pushMatrix(Director::MatrixStackType::MODELVIEW);
        director->loadMatrix(Director::MatrixStackType::PROJECTION, pass.projection);
        director->loadMatrix(Director::MatrixStackType::MODELVIEW, pass.modelView);
        gl().Viewport(pass.viewport.x, pass.viewport.y, pass.viewport.width, pass.viewport.height);
    } else {
        director->popMatrix(Director::MatrixStackType::MODELVIEW);
        director->popMatrix(Director::MatrixStackType::PROJECTION);
    }
}

void Renderer::drawFrameInFull() {
    if (_clearMask) gl().Clear(_clearMask);
    if (_countPixels) countPixels(surfaceRect());
    const Calls start = callsSoFar();
    Calls sceneEnd = start;
    for (int i = 0; i < _passCount; ++i) {
        const Pass& pass = _passes[static_cast<std::size_t>(i)];
        usePass(pass, true);
        drawQueues(pass.queues, pass.transparent);
        usePass(pass, false);
        if (i < _scenePassEnd) sceneEnd = callsSoFar();
    }
    _sceneCalls = {sceneEnd.batches - start.batches, sceneEnd.vertices - start.vertices};
}

// Each rectangle is cleared and gets every command that can touch it, in the
// frame's order; what a command draws outside it is cut by the scissor, also
// the scissor boxes of clipping nodes (the view keeps them inside it).
void Renderer::drawFrameIn(const std::vector<PixelRect>& rects) {
    GLView* view = Director::getInstance()->getOpenGLView();
    gl().Enable(GL_SCISSOR_TEST);
    _sceneCalls = {};
    for (const PixelRect& rect : rects) {
        gl().Scissor(rect.x, rect.y, rect.width, rect.height);
        if (view) view->setScissorLimit(toRect(rect));
        if (_clearMask) gl().Clear(_clearMask);
        if (_countPixels) countPixels(rect);
        const Calls start = callsSoFar();
        Calls sceneEnd = start;
        int current = -1;
        for (const DrawItem& item : _items) {
            if (!item.bounds.intersects(rect)) continue;
            if (item.pass != current) {
                if (current >= 0) {
                    flush();
                    usePass(_passes[static_cast<std::size_t>(current)], false);
                    if (current < _scenePassEnd) sceneEnd = callsSoFar();
                }
                current = item.pass;
                usePass(_passes[static_cast<std::size_t>(current)], true);
            }
            visitCommand(item.command);
        }
        flush();
        if (current >= 0) {
            usePass(_passes[static_cast<std::size_t>(current)], false);
            if (current < _scenePassEnd) sceneEnd = callsSoFar();
        }
        _sceneCalls.batches += sceneEnd.batches - start.batches;
        _sceneCalls.vertices += sceneEnd.vertices - start.vertices;
    }
    if (view) view->clearScissorLimit();
    gl().Disable(GL_SCISSOR_TEST);
}

// Each rectangle is cleared and gets every command that touches it, whose
// vertices are made, uploaded and drawn again there, in as many draw calls
// as the runs of one material among them: what a rectangle cuts out of a
// batch costs draw calls, and a command under many rectangles is paid for in
// each. Estimated in pixels written (cleared, or covered by a command's
// bounds), a draw call and a quad counted as a number of pixels.
bool Renderer::cheaperInPart(const std::vector<PixelRect>& rects) const {
    constexpr double kCallPixels = 4096;
    constexpr double kQuadPixels = 64;
    auto cost = [this](const PixelRect& area) {
        double pixels = static_cast<double>(area.area());
        uint32_t last = 0;
        for (const DrawItem& item : _items) {
            const long long covered = item.bounds.intersection(area).area();
            if (covered <= 0) continue;
            if (item.material == 0 || item.material != last) pixels += kCallPixels;
            last = item.material;
            pixels += static_cast<double>(covered) + kQuadPixels * item.quads;
        }
        return pixels;
    };
    const double whole = cost(surfaceRect());
    double inPart = 0;
    for (const PixelRect& rect : rects) {
        inPart += cost(rect);
        if (inPart >= whole) return false;
    }
    return true;
}

void Renderer::countPixels(const PixelRect& rect) {
    _stats.redrawnPixels += static_cast<double>(rect.area());
    if (rect.area() < surfaceRect().area()) ++_stats.rects;
    for (const CountedBox& counted : _counted) {
        if (counted.item >= 0 && !_items[static_cast<std::size_t>(counted.item)].bounds.intersects(rect)) continue;
        const double area = static_cast<double>(counted.box.intersection(rect).area());
        _stats.drawnPixels += area;
        if (counted.blended) _stats.blendedPixels += area;
    }
}

// ---- listing the frame for the damage tracker -------------------------------------

uint64_t Renderer::materialKey(GLuint texture, GLProgramState* state, const BlendFunc& blend) const {
    uint64_t key = hashMix(0x51a7e5u, texture);
    key = hashMix(key, textureContentGeneration(texture));
    key = hashMix(key, (static_cast<uint64_t>(blend.src) << 32) | blend.dst);
    key = hashMix(key, reinterpret_cast<uintptr_t>(state));
    if (state) {
        GLProgram* program = state->getGLProgram();
        key = hashMix(key, reinterpret_cast<uintptr_t>(program));
        // A program that draws differently each time, or uniforms whose value
        // is known only as they are sent, change the key every frame.
        if ((program && program->changesOnItsOwn()) || !state->hashUniformValues(key)) {
            key = hashMix(key, _frameNumber);
        }
    }
    return key;
}

// Sprites of one sheet follow each other with one texture, program state and
// blend function: what those decide is worked out once for the run.
const Renderer::QuadMaterial& Renderer::quadMaterial(const QuadCommand* quad) {
    QuadMaterial& m = _lastQuadMaterial;
    const BlendFunc& blend = quad->getBlendType();
    GLProgramState* state = quad->getGLProgramState();
    if (m.valid && m.texture == quad->getTextureID() && m.state == state && m.blend == blend) return m;
    m.valid = true;
    m.texture = quad->getTextureID();
    m.state = state;
    m.blend = blend;
    m.key = materialKey(m.texture, state, blend);
    const bool clearIsNothing =
        state && clearDrawsNothing(state->getGLProgram(), _plainProgram, _plainProgramNoMVP, blend);
    m.coverage = clearIsNothing ? textureCoverage(m.texture) : nullptr;
    return m;
}

void Renderer::collectFrame() {
    _lastQuadMaterial.valid = false;
    g_lastTexturePart = TexturePart{};
    int width = 0, height = 0;
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        width = static_cast<int>(view->getFrameSize().width);
        height = static_cast<int>(view->getFrameSize().height);
    }
    if ((width <= 0 || height <= 0) && _passCount > 0) {
        width = _passes[0].viewport.x + _passes[0].viewport.width;
        height = _passes[0].viewport.y + _passes[0].viewport.height;
    }
    _damage.beginFrame(width, height);

    // What is the same for the whole frame: a change repaints everything.
    uint64_t frameKey = hashMix(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
    frameKey = hashMix(frameKey, _clearMask);
    GLfloat clearColor[4] = {0, 0, 0, 0};
    gl().GetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    frameKey = hashBytes(clearColor, sizeof clearColor, frameKey);
    for (int i = 0; i < _passCount; ++i) {
        const Pass& pass = _passes[static_cast<std::size_t>(i)];
        frameKey = hashBytes(pass.projection.m, sizeof pass.projection.m, frameKey);
        frameKey = hashBytes(pass.modelView.m, sizeof pass.modelView.m, frameKey);
        frameKey = hashBytes(&pass.viewport, sizeof pass.viewport, frameKey);
    }
    if (frameKey != _lastFrameKey) _damage.markAll();
    _lastFrameKey = frameKey;

    for (int i = 0; i < _passCount; ++i) {
        const Pass& pass = _passes[static_cast<std::size_t>(i)];
        collectQueue(i, pass.queues, 0, 0);
        for (RenderCommand* command : pass.transparent) collectUnknown(i, command);
    }
}

void Renderer::collectQueue(int pass, const std::vector<RenderQueue>& queues, int queueID, int depth) {
    if (queueID < 0 || static_cast<std::size_t>(queueID) >= queues.size() || depth > kMaxGroupDepth) {
        _damage.markAll();
        return;
    }
    const RenderQueue& queue = queues[static_cast<std::size_t>(queueID)];
    for (int list = 0; list < RenderQueue::LIST_COUNT; ++list) {
        for (RenderCommand* command : queue.getList(list)) {
            switch (command->getType()) {
                case RenderCommand::Type::QUAD: {
                    auto* quad = static_cast<QuadCommand*>(command);
                    const QuadMaterial& material = quadMaterial(quad);
                    uint64_t key = material.key;
                    if (quad->carriesUniforms()) {
                        key = hashBytes(quad->getUniforms(),
                                        sizeof(QuadCommand::Uniform4f) * static_cast<std::size_t>(quad->getUniformCount()),
                                        key);
                    }
                    // Blending is asked for by the pixel counters only.
                    const bool blended = _countPixels && isBlended(quad->getBlendType()) && !drawsOpaque(quad);
                    collectQuads(pass, command, quad->getQuads(), quad->getQuads() ? quad->getQuadCount() : 0,
                                 quad->getModelView(), key, blended, quad->getTextureID(),
                                 quad->carriesUniforms() ? nullptr : material.coverage);
                    break;
                }
                case RenderCommand::Type::BATCH: {
                    auto* batch = static_cast<BatchCommand*>(command);
                    TextureAtlas* atlas = batch->getTextureAtlas();
                    if (!atlas) break;
                    uint64_t key = materialKey(batch->getTextureID(), nullptr, batch->getBlendType());
                    GLProgram* program = batch->getGLProgram();
                    key = hashMix(key, reinterpret_cast<uintptr_t>(program));
                    if (program && program->changesOnItsOwn()) key = hashMix(key, _frameNumber);
                    const bool clearIsNothing =
                        clearDrawsNothing(program, _plainProgram, _plainProgramNoMVP, batch->getBlendType());
                    collectQuads(pass, command, atlas->getQuads(), atlas->getTotalQuads(), batch->getModelView(), key,
                                 isBlended(batch->getBlendType()), batch->getTextureID(),
                                 clearIsNothing ? textureCoverage(batch->getTextureID()) : nullptr);
                    break;
                }
                case RenderCommand::Type::TRIANGLES:
                    collectTriangles(pass, static_cast<TrianglesCommand*>(command));
                    break;
                case RenderCommand::Type::GROUP:
                    collectQueue(pass, queues, static_cast<GroupCommand*>(command)->getRenderQueueID(), depth + 1);
                    break;
                default:
                    collectUnknown(pass, command);
                    break;
            }
        }
    }
}

// Each quad is a record of its own: a sprite that moves in a batch damages
// its own old and new place, not the batch's.
void Renderer::collectQuads(int pass, RenderCommand* command, const V3F_C4B_T2F_Quad* quads, std::ptrdiff_t count,
                            const Mat4& modelView, uint64_t materialKey, bool blended, GLuint texture,
                            const TextureCoverage* coverage) {
    if (!quads || count <= 0) return;
    const Pass& p = _passes[static_cast<std::size_t>(pass)];
    const uint64_t key = XXH3_64bits_withSeed(modelView.m, sizeof modelView.m, materialKey);
    BoundsBuilder builder(p.projection * modelView, p.viewport, surfaceRect());
    PixelRect all;
    const int item = static_cast<int>(_items.size());
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        const V3F_C4B_T2F_Quad& quad = quads[i];
        builder.reset();
        Vec3 corners[4];
        const int part = coverage ? unclearPart(quad, *coverage, corners) : -1;
        if (part == 0) continue;  // all clear: draws nothing
        // The quad's corners in pixels: its bounds when all of it may draw,
        // and its shape.
        float tl[2], tr[2], bl[2], br[2];
        const bool front = builder.project(quad.tl.vertices, tl) && builder.project(quad.tr.vertices, tr) &&
                           builder.project(quad.bl.vertices, bl) && builder.project(quad.br.vertices, br);
        if (part == 4) {
            for (const Vec3& c : corners) builder.add(c.x, c.y, c.z);
        } else {
            for (const float* p : {tl, tr, bl, br}) builder.addPixel(front ? p : nullptr);
        }
        const PixelRect bounds = builder.bounds();
        if (bounds.empty()) continue;
        DamageTracker::Shape shape;
        const bool shaped = coverage && front && shapeOf(quad, *coverage, texture, tl, tr, bl, br, shape);
        _damage.add(XXH3_64bits_withSeed(&quad, sizeof quad, key), bounds, shaped ? &shape : nullptr);
        all = all.united(bounds);
        if (_countPixels) _counted.push_back({bounds, item, blended});
    }
    if (!all.empty()) {
        const uint32_t material = command->getType() == RenderCommand::Type::QUAD
                                      ? static_cast<QuadCommand*>(command)->getMaterialID()
                                      : 0;
        _items.push_back({command, all, pass, static_cast<int>(count), material});
    }
}

void Renderer::collectTriangles(int pass, TrianglesCommand* command) {
    const V3F_C4B_T2F* vertices = command->getVertices();
    const std::ptrdiff_t count = command->getVertexCount();
    if (!vertices || count <= 0 || !command->getIndices() || command->getIndexCount() <= 0) return;
    const Pass& p = _passes[static_cast<std::size_t>(pass)];
    float minX = vertices[0].vertices.x, maxX = minX, minY = vertices[0].vertices.y, maxY = minY;
    float minZ = vertices[0].vertices.z, maxZ = minZ;
    for (std::ptrdiff_t i = 1; i < count; ++i) {
        const Vec3& v = vertices[i].vertices;
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
    }
    BoundsBuilder builder(p.projection * command->getModelView(), p.viewport, surfaceRect());
    builder.reset();
    for (float z : {minZ, maxZ}) {
        builder.add(minX, minY, z);
        builder.add(maxX, minY, z);
        builder.add(minX, maxY, z);
        builder.add(maxX, maxY, z);
    }
    const PixelRect bounds = builder.bounds();
    if (bounds.empty()) return;
    uint64_t key = materialKey(command->getTextureID(), command->getGLProgramState(), command->getBlendType());
    key = hashBytes(command->getModelView().m, sizeof(float) * 16, key);
    key = hashBytes(vertices, sizeof(V3F_C4B_T2F) * static_cast<std::size_t>(count), key);
    key = hashBytes(command->getIndices(), sizeof(unsigned short) * static_cast<std::size_t>(command->getIndexCount()),
                    key);
    _damage.add(key, bounds);
    if (_countPixels) _counted.push_back({bounds, static_cast<int>(_items.size()), isBlended(command->getBlendType())});
    _items.push_back({command, bounds, pass, static_cast<int>(count / 4), 0});
}

// Drawn by its own code: its pixels cannot be told, so the frame is drawn in
// full.
void Renderer::collectUnknown(int pass, RenderCommand* command) {
    _damage.markAll();
    _items.push_back({command, surfaceRect(), pass, 1, 0});
    ++_stats.uncountedCommands;
}

}  // namespace ge
