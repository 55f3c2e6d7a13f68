// Listing the director's frame for the damage tracker: a record per quad
// (or triangle run, or command drawn by its own code) with the pixels it can
// touch and a key of what it draws there, and the overlays' boxes.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include <xxhash.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/Services.h"
#include "renderer/BatchCommand.h"
#include "renderer/DamageGeometry.h"
#include "renderer/DrawHash.h"
#include "renderer/FrameSurface.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/Occluders.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureContent.h"
#include "renderer/TrianglesCommand.h"

namespace ge {

namespace {

// Group commands nest; deeper than this is a loop.
constexpr int kMaxGroupDepth = 64;

bool isBlended(const BlendFunc& blend) { return !(blend.src == GL_ONE && blend.dst == GL_ZERO); }

// An opaque source leaves nothing of what was under it.
bool isSourceOver(const BlendFunc& blend) {
    return (blend.src == GL_ONE || blend.src == GL_SRC_ALPHA) && blend.dst == GL_ONE_MINUS_SRC_ALPHA;
}

// The box around the quads in their own space: x, y and z in the first
// three floats of low and high.
struct OwnBox {
    alignas(16) float low[4];
    alignas(16) float high[4];
};

#if defined(__SSE2__)
OwnBox ownBox(const V3F_C4B_T2F_Quad* quads, std::ptrdiff_t count) {
    // Each vertex's x, y, z in three lanes; the fourth lane, its colour's
    // bits, is cleared before any arithmetic.
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    __m128 low = _mm_loadu_ps(&quads[0].tl.vertices.x), high = low;
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        const __m128 tl = _mm_loadu_ps(&quads[i].tl.vertices.x), bl = _mm_loadu_ps(&quads[i].bl.vertices.x);
        const __m128 tr = _mm_loadu_ps(&quads[i].tr.vertices.x), br = _mm_loadu_ps(&quads[i].br.vertices.x);
        low = _mm_min_ps(low, _mm_min_ps(_mm_min_ps(tl, bl), _mm_min_ps(tr, br)));
        high = _mm_max_ps(high, _mm_max_ps(_mm_max_ps(tl, bl), _mm_max_ps(tr, br)));
    }
    OwnBox box;
    _mm_store_ps(box.low, _mm_and_ps(low, xyz));
    _mm_store_ps(box.high, _mm_and_ps(high, xyz));
    return box;
}
#else
OwnBox ownBox(const V3F_C4B_T2F_Quad* quads, std::ptrdiff_t count) {
    const Vec3& first = quads[0].tl.vertices;
    OwnBox box{{first.x, first.y, first.z, 0}, {first.x, first.y, first.z, 0}};
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        for (const V3F_C4B_T2F* v : {&quads[i].tl, &quads[i].bl, &quads[i].tr, &quads[i].br}) {
            const float c[3] = {v->vertices.x, v->vertices.y, v->vertices.z};
            for (int k = 0; k < 3; ++k) {
                box.low[k] = std::min(box.low[k], c[k]);
                box.high[k] = std::max(box.high[k], c[k]);
            }
        }
    }
    return box;
}
#endif

}  // namespace

bool Renderer::clearDrawsNothing(const GLProgram* program, const BlendFunc& blend) const {
    return program && (program == _plainProgram || program == _plainProgramNoMVP) &&
           (blend.dst == GL_ONE || blend.dst == GL_ONE_MINUS_SRC_ALPHA);
}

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
        state && clearDrawsNothing(state->getGLProgram(), blend);
    m.coverage = clearIsNothing ? textureCoverage(m.texture) : nullptr;
    return m;
}

void Renderer::collectFrame() {
    int width = 0, height = 0;
    if (FrameSurface* view = Services::getInstance()->getFrameSurface()) {
        width = static_cast<int>(view->getFrameSize().width);
        height = static_cast<int>(view->getFrameSize().height);
    }
    if ((width <= 0 || height <= 0) && _passCount > 0) {
        width = _passes[0].viewport.x + _passes[0].viewport.width;
        height = _passes[0].viewport.y + _passes[0].viewport.height;
    }
    _damage.beginFrame(width, height);
    // A rectangle weighs its own cost and the draw calls made again in it
    // (as many as in the last frame drawn in part); past kMaxRects, draw
    // calls add up whatever the pixels saved.
    _damage.setMaxRects(kMaxRects);
    _damage.setRectWeight(
        static_cast<long long>(_costModel.rectPixels() + _costModel.callPixels() * _callsPerRect));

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
    _viewChanged = frameKey != _lastFrameKey;
    if (_viewChanged) _damage.markAll();
    _lastFrameKey = frameKey;
    listCommands();
}

void Renderer::listCommands() {
    _items.clear();
    _quadBoxes.clear();
    _counted.clear();
    _lastQuadMaterial.valid = false;
    _wholeTally = Tally{};
    _testsDepthOrStencil = false;
    _occluders->beginFrame();
    forgetLastTexturePart();
    _run.open = false;
    for (int i = 0; i < _passCount; ++i) {
        const Pass& pass = _passes[static_cast<std::size_t>(i)];
        collectQueue(i, pass.queues, 0, 0);
        for (RenderCommand* command : pass.transparent) collectUnknown(i, command);
    }
    endRun();
}

void Renderer::relist(bool byRuns) {
    _listByRuns = byRuns;
    const int uncounted = _stats.uncountedCommands;
    _damage.beginRelist();
    listCommands();
    _damage.endRelist();
    _stats.uncountedCommands = uncounted;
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
                    if (_listByRuns) {
                        collectQuadIntoRun(pass, quad);
                        break;
                    }
                    const QuadMaterial& material = quadMaterial(quad);
                    const uint64_t key = quadKey(quad, material);
                    const bool opaque = drawsOpaque(quad);
                    const bool blended = isBlended(quad->getBlendType()) && !opaque;
                    const TextureCoverage* coverage = quad->carriesUniforms() ? nullptr : material.coverage;
                    collectQuads(pass, command, quad->getQuads(), quad->getQuads() ? quad->getQuadCount() : 0,
                                 quad->getModelView(), key, blended, quad->getTextureID(), coverage, opaque,
                                 coverage && isSourceOver(quad->getBlendType()));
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
                        clearDrawsNothing(program, batch->getBlendType());
                    collectQuads(pass, command, atlas->getQuads(), atlas->getTotalQuads(), batch->getModelView(), key,
                                 isBlended(batch->getBlendType()), batch->getTextureID(),
                                 clearIsNothing ? textureCoverage(batch->getTextureID()) : nullptr, false,
                                 clearIsNothing && isSourceOver(batch->getBlendType()));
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

uint64_t Renderer::quadKey(const QuadCommand* quad, const QuadMaterial& material) const {
    if (!quad->carriesUniforms()) return material.key;
    return hashBytes(quad->getUniforms(),
                     sizeof(QuadCommand::Uniform4f) * static_cast<std::size_t>(quad->getUniformCount()), material.key);
}

void Renderer::collectQuadIntoRun(int pass, QuadCommand* quad) {
    if (!quad->getQuads()) return;
    // Whether it is opaque tells only for the first command (clearBitsIn)
    // and the pixel counters.
    const bool opaque = (_items.empty() || _countPixels) && drawsOpaque(quad);
    // A command that moved, or joins a run that moved, adds nothing to the
    // run's key: its material's key is not needed.
    const bool keyless = quad->hasMoved() || (_run.moved && continuesRun(quad->getMaterialID(), pass));
    collectIntoRun(pass, quad, quad->getQuads(), quad->getQuadCount(), quad->getModelView(),
                   keyless ? 0 : quadKey(quad, quadMaterial(quad)), isBlended(quad->getBlendType()) && !opaque, opaque);
}

// Each quad is a record of its own: a sprite that moves in a batch damages
// its own old and new place, not the batch's. Of a command drawn without
// blending (`opaque`), the largest box one of its quads sets is kept; the
// boxes its quads set whatever was under them are the occluders'.
void Renderer::collectQuads(int pass, RenderCommand* command, const V3F_C4B_T2F_Quad* quads, std::ptrdiff_t count,
                            const Mat4& modelView, uint64_t materialKey, bool blended, GLuint texture,
                            const TextureCoverage* coverage, bool opaque, bool over) {
    if (!quads || count <= 0) return;
    if (_listByRuns) {
        collectIntoRun(pass, command, quads, count, modelView, materialKey, blended, opaque);
        return;
    }
    const Pass& p = _passes[static_cast<std::size_t>(pass)];
    // A sprite's key is its transformation's and quad's words summed, as in
    // a run; the quads of a larger command share the hash of its
    // transformation.
    const uint64_t key = count == 1 ? 0 : XXH3_64bits_withSeed(modelView.m, sizeof modelView.m, materialKey);
    BoundsBuilder builder(p.projection * modelView, p.viewport, surfaceRect());
    PixelRect all, covers;
    double pixels = 0, drawn = 0;  // of its quads, for the whole frame's cost
    const int item = static_cast<int>(_items.size());
    // A quad command of several quads keeps each quad's box: a rectangle of
    // a frame drawn in part gets only the quads that touch it.
    const bool severalQuads = count > 1 && command->getType() == RenderCommand::Type::QUAD;
    const int firstQuad = severalQuads ? static_cast<int>(_quadBoxes.size()) : -1;
    if (severalQuads) _quadBoxes.resize(_quadBoxes.size() + static_cast<std::size_t>(count));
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
        if (opaque && front) {
            const PixelRect inside = Occluders::pixelsWithin(tl, tr, bl, br, 0, 1, 0, 1).intersection(surfaceRect());
            if (inside.area() > covers.area()) covers = inside;
        }
        if ((opaque || over) && front && _occluders->isEnabled() && bounds.area() >= Occluders::kMinBoxPixels) {
            _occluders->keepQuad(item, quad, texture, coverage, opaque, tl, tr, bl, br);
        }
        DamageTracker::Shape shape;
        const bool shaped = coverage && front && shapeOf(quad, *coverage, texture, tl, tr, bl, br, shape);
        const uint64_t quadKey = count == 1 ? hashSprite<sizeof quad>(modelView.m, &quad, materialKey)
                                            : XXH3_64bits_withSeed(&quad, sizeof quad, key);
        _damage.add(quadKey, bounds, shaped ? &shape : nullptr);
        all = all.united(bounds);
        pixels += static_cast<double>(bounds.area());
        drawn += 1;
        if (severalQuads) _quadBoxes[static_cast<std::size_t>(firstQuad + i)] = bounds;
        if (_countPixels) _counted.push_back({bounds, item, blended});
    }
    if (!all.empty()) {
        const uint32_t material = command->getType() == RenderCommand::Type::QUAD
                                      ? static_cast<QuadCommand*>(command)->getMaterialID()
                                      : 0;
        _items.push_back({command, all, pass, static_cast<int>(count), material, firstQuad, covers});
        if (severalQuads) {
            tallyWhole(pixels, drawn);
        } else {
            tallyWhole(static_cast<double>(all.area()), static_cast<double>(count));
        }
    } else if (severalQuads) {
        _quadBoxes.resize(static_cast<std::size_t>(firstQuad));
    }
}

// Listed by runs: a run of quad commands of one material, which is drawn in
// one draw call, is one record, whose key is every quad, transformation and
// material of the run. Where the run lies is found at its end, from the box
// around its quads in the eye's space; a command transformed with a
// perspective of its own adds its own bounds in pixels.
void Renderer::collectIntoRun(int pass, RenderCommand* command, const V3F_C4B_T2F_Quad* quads, std::ptrdiff_t count,
                              const Mat4& modelView, uint64_t materialKey, bool blended, bool opaque) {
    if (count <= 0) return;
    const uint32_t material = command->getType() == RenderCommand::Type::QUAD
                                  ? static_cast<QuadCommand*>(command)->getMaterialID()
                                  : 0;
    if (!continuesRun(material, pass)) {
        endRun();
        _run.open = true;
        _run.material = material;
        _run.pass = pass;
        _run.key = 0x52756eu;
        _run.moved = false;
        std::fill(std::begin(_run.low), std::end(_run.low), std::numeric_limits<float>::max());
        std::fill(std::begin(_run.high), std::end(_run.high), -std::numeric_limits<float>::max());
        _run.bounds = PixelRect();
    }
    // A run with a command that moved changed: what it draws needs no key.
    if (!_run.moved) {
        if (command->getType() == RenderCommand::Type::QUAD && static_cast<QuadCommand*>(command)->hasMoved()) {
            _run.moved = true;
        } else if (count == 1) {
            _run.key = hashMix(_run.key, hashSprite<sizeof(V3F_C4B_T2F_Quad)>(modelView.m, quads, materialKey));
        } else {
            _run.key = hashMix(_run.key, materialKey);
            _run.key = XXH3_64bits_withSeed(modelView.m, sizeof modelView.m, _run.key);
            _run.key = XXH3_64bits_withSeed(quads, sizeof(V3F_C4B_T2F_Quad) * static_cast<std::size_t>(count), _run.key);
        }
    }
    const float* m = modelView.m;
    const bool affine = m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1;
    // The first command's bounds and what it covers are found as a frame
    // listed by quads finds them; so are any command's where the pixels are
    // counted or its transformation has a perspective of its own.
    const OwnBox box = ownBox(quads, count);
    if (_items.empty() || !affine || _countPixels) {
        const PixelRect bounds =
            runCommandBounds(pass, command, quads, count, box.low, box.high, modelView, blended, opaque);
        if (!affine) {
            _run.bounds = _run.bounds.united(bounds);
            return;
        }
    }
    addToRunBox(box.low, box.high, m);
}

// The first command of a frame listed by runs (an item), or one whose
// pixels are counted or that has a perspective of its own: its bounds in
// pixels, as a frame listed by quads finds them.
PixelRect Renderer::runCommandBounds(int pass, RenderCommand* command, const V3F_C4B_T2F_Quad* quads,
                                     std::ptrdiff_t count, const float* low, const float* high, const Mat4& modelView,
                                     bool blended, bool opaque) {
    const Pass& p = _passes[static_cast<std::size_t>(pass)];
    BoundsBuilder builder(p.projection * modelView, p.viewport, surfaceRect());
    builder.reset();
    PixelRect covers;
    if (count == 1) {
        const V3F_C4B_T2F_Quad& q = quads[0];
        float tl[2], tr[2], bl[2], br[2];
        const bool front = builder.project(q.tl.vertices, tl) && builder.project(q.tr.vertices, tr) &&
                           builder.project(q.bl.vertices, bl) && builder.project(q.br.vertices, br);
        for (const float* c : {tl, tr, bl, br}) builder.addPixel(front ? c : nullptr);
        if (opaque && front) covers = Occluders::pixelsWithin(tl, tr, bl, br, 0, 1, 0, 1).intersection(surfaceRect());
    } else {
        for (float z : {low[2], high[2]}) {
            for (float y : {low[1], high[1]}) {
                for (float x : {low[0], high[0]}) builder.add(x, y, z);
            }
        }
    }
    const PixelRect bounds = builder.bounds();
    if (_countPixels) _counted.push_back({bounds, -1, blended});
    if (_items.empty() && !bounds.empty()) {
        const uint32_t material = command->getType() == RenderCommand::Type::QUAD
                                      ? static_cast<QuadCommand*>(command)->getMaterialID()
                                      : 0;
        _items.push_back({command, bounds, pass, static_cast<int>(count), material, -1, covers});
    }
    return bounds;
}

// Adds the quads' own box (low, high), moved by the affine transformation
// m, to the run's box in the eye's space: its centre moved and its half
// sizes taken through the absolute values of m.
#if defined(__SSE2__)
void Renderer::addToRunBox(const float* ownLow, const float* ownHigh, const float* m) {
    const __m128 low = _mm_load_ps(ownLow), high = _mm_load_ps(ownHigh);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 centre = _mm_mul_ps(_mm_add_ps(low, high), half);
    const __m128 size = _mm_mul_ps(_mm_sub_ps(high, low), half);
    const __m128 c0 = _mm_loadu_ps(m), c1 = _mm_loadu_ps(m + 4), c2 = _mm_loadu_ps(m + 8), c3 = _mm_loadu_ps(m + 12);
    const __m128 positive = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 moved = _mm_mul_ps(c0, _mm_shuffle_ps(centre, centre, _MM_SHUFFLE(0, 0, 0, 0)));
    moved = _mm_add_ps(moved, _mm_mul_ps(c1, _mm_shuffle_ps(centre, centre, _MM_SHUFFLE(1, 1, 1, 1))));
    moved = _mm_add_ps(moved, _mm_mul_ps(c2, _mm_shuffle_ps(centre, centre, _MM_SHUFFLE(2, 2, 2, 2))));
    moved = _mm_add_ps(moved, c3);
    __m128 reach = _mm_mul_ps(_mm_and_ps(c0, positive), _mm_shuffle_ps(size, size, _MM_SHUFFLE(0, 0, 0, 0)));
    reach = _mm_add_ps(reach, _mm_mul_ps(_mm_and_ps(c1, positive), _mm_shuffle_ps(size, size, _MM_SHUFFLE(1, 1, 1, 1))));
    reach = _mm_add_ps(reach, _mm_mul_ps(_mm_and_ps(c2, positive), _mm_shuffle_ps(size, size, _MM_SHUFFLE(2, 2, 2, 2))));
    _mm_store_ps(_run.low, _mm_min_ps(_mm_load_ps(_run.low), _mm_sub_ps(moved, reach)));
    _mm_store_ps(_run.high, _mm_max_ps(_mm_load_ps(_run.high), _mm_add_ps(moved, reach)));
}
#else
void Renderer::addToRunBox(const float* low, const float* high, const float* m) {
    const float cx = (low[0] + high[0]) * 0.5f, cy = (low[1] + high[1]) * 0.5f, cz = (low[2] + high[2]) * 0.5f;
    const float hx = (high[0] - low[0]) * 0.5f, hy = (high[1] - low[1]) * 0.5f, hz = (high[2] - low[2]) * 0.5f;
    for (int r = 0; r < 3; ++r) {
        const float moved = m[r] * cx + m[4 + r] * cy + m[8 + r] * cz + m[12 + r];
        const float reach = std::fabs(m[r]) * hx + std::fabs(m[4 + r]) * hy + std::fabs(m[8 + r]) * hz;
        _run.low[r] = std::min(_run.low[r], moved - reach);
        _run.high[r] = std::max(_run.high[r], moved + reach);
    }
}
#endif

void Renderer::endRun() {
    if (!_run.open) return;
    _run.open = false;
    PixelRect bounds = _run.bounds;
    if (_run.low[0] <= _run.high[0]) {
        const Pass& p = _passes[static_cast<std::size_t>(_run.pass)];
        BoundsBuilder builder(p.projection, p.viewport, surfaceRect());
        builder.reset();
        for (float z : {_run.low[2], _run.high[2]}) {
            for (float y : {_run.low[1], _run.high[1]}) {
                for (float x : {_run.low[0], _run.high[0]}) builder.add(x, y, z);
            }
        }
        bounds = bounds.united(builder.bounds());
    }
    // Numbered apart from every key before: it pairs with no record of the
    // frame before.
    if (_run.moved) _run.key = hashMix(hashMix(_run.key, 0x4d6f766564u), ++_movedRuns);
    if (!bounds.empty()) _damage.add(_run.key, bounds);
}

void Renderer::collectTriangles(int pass, TrianglesCommand* command) {
    endRun();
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
    _items.push_back({command, bounds, pass, static_cast<int>(count / 4), 0, -1, {}});
    tallyWhole(static_cast<double>(bounds.area()), static_cast<double>(count / 4));
}

// Drawn by its own code: its pixels cannot be told, so the frame is drawn in
// full.
void Renderer::collectUnknown(int pass, RenderCommand* command) {
    endRun();
    _damage.markAll();
    _testsDepthOrStencil = true;
    _items.push_back({command, surfaceRect(), pass, 1, 0, -1, {}});
    tallyWhole(static_cast<double>(surfaceRect().area()), 1);
    ++_stats.uncountedCommands;
}

// The view draws its overlays only where the frame changed, over what the
// buffer kept; an overlay that moves, comes or goes, draws something else
// in its box (a new picture, a turn) or changes by itself, changes the frame
// under it.
void Renderer::markOverlays(const std::vector<OverlayBox>& overlays) {
    std::vector<StillOverlay> still;
    for (const OverlayBox& overlay : overlays) {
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

}  // namespace ge
