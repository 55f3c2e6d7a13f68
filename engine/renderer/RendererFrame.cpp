// The director's frame: its passes kept, then drawn in full or where it
// changed since the frame the back buffer holds.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/Services.h"
#include "renderer/BatchInPieces.h"
#include "renderer/DamageGeometry.h"
#include "renderer/FrameSurface.h"
#include "renderer/Occluders.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"

namespace ge {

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
    _quadBoxes.clear();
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
    Services* services = Services::getInstance();
    pass.projection = services->getMatrix(Services::MatrixStackType::PROJECTION);
    pass.modelView = services->getMatrix(Services::MatrixStackType::MODELVIEW);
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
        _stats.whole = Whole::PASSES;
        _listed = false;
        notePlainPrograms();
        if (_clearMask) {
            gl().Clear(_clearMask);
            ++_stats.clears;
        }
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

void Renderer::endFrame() {
    if (!_inFrame) return;
    _inFrame = false;
    ++_frameNumber;
    if (!_glViewAssigned || !glFunctionsLoaded()) {
        clean();
        return;
    }
    FrameSurface* view = Services::getInstance()->getFrameSurface();
    if (_eachPassAtOnce) {
        // Drawn in full already; the next frame is drawn in full too, as
        // nothing of this one was listed.
        _eachPassAtOnce = false;
        _passCount = 0;
        if (!_clearedAtOnce && _clearMask) {
            gl().Clear(_clearMask);
            _stats = FrameStats{};
            _stats.whole = Whole::PASSES;
            _stats.clears = 1;
        }
        _damage.reset();
        _stats.surfacePixels = static_cast<double>(surfaceRect().area());
        _stats.redrawnPixels = _stats.surfacePixels;
        _stats.full = true;
        _stats.drawCalls = static_cast<int>(_drawnBatches);
        if (view) view->setFrameDamage(true, {});
        clean();
        return;
    }
    _stats = FrameStats{};
    const int64_t callsBefore = _drawnBatches;
    // After the frame's commands are made: their programs are built by now.
    notePlainPrograms();
    const double trackingStart = _countPixels ? threadCpuMs() : 0;
    // The pixel counters need the list.
    _listed = _partialRedraw || _countPixels;
    if (_listed) collectFrame();
    DamageTracker::Damage damage;
    if (_partialRedraw) {
        if (view) markOverlays(view->getOverlayBoxes());
        damage = _damage.endFrame(view ? view->getBufferAge() : 0);
    } else {
        damage.totalTiles = 0;
    }
    // Drawn in part only where that costs less than drawing it whole.
    if (_partialRedraw) choosePlan(damage);
    noteFrameStats(damage);
    if (_countPixels) _stats.trackingMs = threadCpuMs() - trackingStart;
    _stats.full = damage.full;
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
    _stats.drawCalls = static_cast<int>(_drawnBatches - callsBefore);
    _stats.hiddenPixels = _occluders->pixelsLeftOut();
    _batchInPieces->endFrame();
    _occluders->endFrame();
    // What the commands added while they ran is not drawn this frame.
    clean();
}

// Why the frame is drawn whole, how much changed and what covers it.
void Renderer::noteFrameStats(const DamageTracker::Damage& damage) {
    _stats.surfacePixels = static_cast<double>(surfaceRect().area());
    _stats.changedTiles = damage.changedTiles;
    _stats.totalTiles = damage.totalTiles;
    if (!_partialRedraw) {
        _stats.whole = Whole::ASKED;
        return;
    }
    switch (damage.why) {
        case DamageTracker::Whole::NOT: _stats.whole = damage.full ? Whole::CHEAPER : Whole::NOT; break;
        case DamageTracker::Whole::NO_FRAME_BEFORE: _stats.whole = Whole::NO_FRAME_BEFORE; break;
        case DamageTracker::Whole::MARKED: _stats.whole = _viewChanged ? Whole::VIEW : Whole::OWN_CODE; break;
        case DamageTracker::Whole::BUFFER_AGE: _stats.whole = Whole::BUFFER_AGE; break;
        case DamageTracker::Whole::EVERY_TILE: _stats.whole = Whole::EVERY_TILE; break;
    }
    if (damage.full) return;
    _stats.changedPixels = static_cast<double>(damage.redrawnArea);
    for (const PixelRect& r : damage.rects) _stats.coverPixels += static_cast<double>(r.area());
}

const char* Renderer::wholeName(Whole whole) {
    switch (whole) {
        case Whole::NOT: return "not";
        case Whole::NO_FRAME_BEFORE: return "no_frame_before";
        case Whole::BUFFER_AGE: return "buffer_age";
        case Whole::VIEW: return "view";
        case Whole::OWN_CODE: return "own_code";
        case Whole::PASSES: return "passes";
        case Whole::EVERY_TILE: return "every_tile";
        case Whole::CHEAPER: return "cheaper";
        case Whole::ASKED: return "asked";
    }
    return "?";
}

// ---- drawing -------------------------------------------------------------------

void Renderer::usePass(const Pass& pass, bool push) {
    Services* services = Services::getInstance();
    if (push) {
        services->pushMatrix(Services::MatrixStackType::PROJECTION);
        services->pushMatrix(Services::MatrixStackType::MODELVIEW);
        services->loadMatrix(Services::MatrixStackType::PROJECTION, pass.projection);
        services->loadMatrix(Services::MatrixStackType::MODELVIEW, pass.modelView);
        gl().Viewport(pass.viewport.x, pass.viewport.y, pass.viewport.width, pass.viewport.height);
    } else {
        services->popMatrix(Services::MatrixStackType::MODELVIEW);
        services->popMatrix(Services::MatrixStackType::PROJECTION);
    }
}

void Renderer::drawFrameInFull() {
    const GLbitfield bits = clearBitsIn(surfaceRect());
    if (bits) {
        gl().Clear(bits);
        ++_stats.clears;
    }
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

// Nothing but the commands drawn by their own code (and the transparent
// ones, drawn with the depth test) may test the depth or the stencil; those
// draw the frame whole. An opaque quad over the whole area, drawn first
// there, sets every pixel of it whatever was there.
GLbitfield Renderer::clearBitsIn(const PixelRect& area) const {
    GLbitfield bits = _clearMask;
    if (!_listed) return bits;
    if (!_testsDepthOrStencil) bits &= ~static_cast<GLbitfield>(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (!(bits & GL_COLOR_BUFFER_BIT)) return bits;
    for (const DrawItem& item : _items) {
        if (!item.bounds.intersects(area)) continue;
        if (item.covers.intersection(area) == area) bits &= ~static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT);
        break;
    }
    return bits;
}

Renderer::RectSet Renderer::rectsTouching(const PixelRect& area) const {
    RectSet set = 0;
    if (!_partRects) return set;
    for (std::size_t i = 0; i < _partRects->size(); ++i) {
        if ((*_partRects)[i].intersects(area)) set |= RectSet{1} << i;
    }
    return set;
}

void Renderer::useRect(int rect) {
    if (rect == _scissorRect) return;
    const PixelRect& r = (*_partRects)[static_cast<std::size_t>(rect)];
    gl().Scissor(r.x, r.y, r.width, r.height);
    _scissorRect = rect;
}

void Renderer::drawElementsIn(RectSet rects, std::ptrdiff_t indexCount, std::ptrdiff_t startIndex) {
    if (!_partRects) {
        drawElements(indexCount, startIndex);
        return;
    }
    forEachScissor(rects, [&](const PixelRect&) { drawElements(indexCount, startIndex); });
}

// The rectangles are cleared where they need it; then the frame's commands
// that touch them are made, sent and drawn once, in the frame's order, each
// draw call under the scissor of each rectangle it touches. The rectangles
// do not overlap, so each pixel sees its commands in the frame's order.
void Renderer::drawFrameIn(const std::vector<PixelRect>& rects) {
    if (rects.size() > sizeof(RectSet) * 8) {
        drawFrameInFull();
        return;
    }
    gl().Enable(GL_SCISSOR_TEST);
    _partRects = &rects;
    _scissorRect = -1;
    _stats.rects = static_cast<int>(rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const GLbitfield bits = clearBitsIn(rects[i]);
        if (bits) {
            useRect(static_cast<int>(i));
            gl().Clear(bits);
            ++_stats.clears;
        }
        if (_countPixels) countPixels(rects[i]);
    }
    const Calls start = callsSoFar();
    Calls sceneEnd = start;
    int current = -1;
    for (std::size_t index = 0; index < _items.size(); ++index) {
        const DrawItem& item = _items[index];
        const RectSet touched = rectsTouching(item.bounds);
        if (!touched) continue;
        // Where later quads cover part of it, it is drawn in the rest only.
        const bool inParts = canDrawInParts(item) && _occluders->partsToDraw(static_cast<int>(index), item.bounds,
                                                                             rects, touched, _costModel, _parts);
        if (inParts && _parts.empty()) continue;
        if (item.pass != current) {
            if (current >= 0) {
                flush();
                usePass(_passes[static_cast<std::size_t>(current)], false);
                if (current < _scenePassEnd) sceneEnd = callsSoFar();
            }
            current = item.pass;
            usePass(_passes[static_cast<std::size_t>(current)], true);
        }
        _drawRects = touched;
        if (inParts) {
            // On its own: the commands batched with it draw in their rectangles.
            flush();
            _inParts = true;
        }
        if (item.firstQuad >= 0) {
            visitQuadsIn(item);
        } else {
            visitCommand(item.command);
        }
        if (inParts) {
            flush();
            _inParts = false;
        }
    }
    flush();
    if (current >= 0) {
        usePass(_passes[static_cast<std::size_t>(current)], false);
        if (current < _scenePassEnd) sceneEnd = callsSoFar();
    }
    _sceneCalls = {sceneEnd.batches - start.batches, sceneEnd.vertices - start.vertices};
    const double calls = static_cast<double>(callsSoFar().batches - start.batches);
    _callsPerRect = std::max(1.0, calls / static_cast<double>(rects.size()));
    _partRects = nullptr;
    gl().Disable(GL_SCISSOR_TEST);
}

// Commands whose draw calls go through drawElementsIn or executeIn, and so
// may be drawn in parts of their rectangles.
bool Renderer::canDrawInParts(const DrawItem& item) const {
    switch (item.command->getType()) {
        case RenderCommand::Type::QUAD:
        case RenderCommand::Type::BATCH:
        case RenderCommand::Type::TRIANGLES: return _occluders->isEnabled();
        default: return false;
    }
}

// Of a command of several quads, the runs of quads that touch the frame's
// rectangles, each drawn where its quads are: the others draw nothing
// there, and their vertices are neither made nor sent.
void Renderer::visitQuadsIn(const DrawItem& item) {
    auto* command = static_cast<QuadCommand*>(item.command);
    const PixelRect* boxes = &_quadBoxes[static_cast<std::size_t>(item.firstQuad)];
    std::ptrdiff_t start = -1;
    RectSet runRects = 0;
    for (std::ptrdiff_t i = 0; i <= item.quads; ++i) {
        const RectSet touched = i < item.quads ? rectsTouching(boxes[i]) : 0;
        if (touched && start < 0) {
            start = i;
            runRects = 0;
        }
        runRects |= touched;
        if (!touched && start >= 0) {
            _drawRects = runRects;
            processQuadCommand(command, false, start, i - start);
            start = -1;
        }
    }
}

int Renderer::quadsIn(const DrawItem& item, const PixelRect& area) const {
    if (item.firstQuad < 0) return item.quads;
    const PixelRect* boxes = &_quadBoxes[static_cast<std::size_t>(item.firstQuad)];
    return static_cast<int>(std::count_if(boxes, boxes + item.quads, [&](const PixelRect& b) { return b.intersects(area); }));
}

// A rectangle is cleared where it needs it and gets every command that
// touches it (of a command of several quads, the quads that touch it), in
// as many draw calls as the runs of one material among them: a draw call
// is made again in each rectangle it touches. Counted in pixels written
// (cleared, or covered by a command's bounds, a quad adding a few) and draw
// calls.
Renderer::DrawCost Renderer::costIn(const PixelRect& area) const {
    constexpr double kQuadPixels = 64;
    DrawCost cost;
    if (clearBitsIn(area)) cost.pixels = static_cast<double>(area.area());
    uint32_t last = 0;
    for (const DrawItem& item : _items) {
        const long long covered = item.bounds.intersection(area).area();
        if (covered <= 0) continue;
        if (item.material == 0 || item.material != last) cost.calls += 1;
        last = item.material;
        cost.pixels += static_cast<double>(covered) + kQuadPixels * quadsIn(item, area);
    }
    return cost;
}

// The cheapest of the rectangles, the tighter ones (joined only as their
// number asks), the one box around them all, and the whole frame, by the
// draw cost model (a draw call and a rectangle weighed in pixels).
void Renderer::choosePlan(DamageTracker::Damage& damage) {
    if (damage.full || damage.rects.empty()) return;
    const auto costOf = [this](const std::vector<PixelRect>& rects) {
        DrawCost inPart;
        for (const PixelRect& rect : rects) {
            const DrawCost cost = costIn(rect);
            inPart.pixels += cost.pixels;
            inPart.calls += cost.calls;
        }
        return _costModel.partCost(inPart.pixels, inPart.calls, static_cast<double>(rects.size()));
    };
    double best = costOf(damage.rects);
    if (!damage.tighterRects.empty()) {
        const double tighter = costOf(damage.tighterRects);
        if (tighter < best) {
            best = tighter;
            damage.rects.swap(damage.tighterRects);
        }
    }
    if (damage.rects.size() > 1) {
        PixelRect box = damage.rects.front();
        for (const PixelRect& rect : damage.rects) box = box.united(rect);
        const std::vector<PixelRect> one{box};
        const double inBox = costOf(one);
        if (inBox < best) {
            best = inBox;
            damage.rects = one;
        }
    }
    const DrawCost whole = costIn(surfaceRect());
    if (best >= _costModel.cost(whole.pixels, whole.calls)) damage.full = true;
}
}  // namespace ge
