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
    if (!_partialRedraw) _listByRuns = false;
    if (_listed) collectFrame();
    DamageTracker::Damage& damage = _frameDamage;
    damage.clear();
    if (_partialRedraw) {
        if (view) markOverlays(view->getOverlayBoxes());
        _damage.endFrame(view ? view->getBufferAge() : 0, damage);
        // A frame listed by runs that changed in part, or not at all, is
        // listed again by quads before it is weighed and drawn (drawn in
        // part, each command draws only its quads that touch the
        // rectangles).
        if (_listByRuns && !damage.full) {
            relist(false);
            _framesByRunsLimit = kFramesByRuns;
        }
        // Drawn in part only where that costs less than drawing it whole.
        choosePlan(damage);
    } else {
        damage.totalTiles = 0;
    }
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
            _viewRects.clear();
            for (const PixelRect& r : damage.rects) _viewRects.push_back(toRect(r));
            view->setFrameDamage(false, _viewRects);
        }
    }
    _stats.drawCalls = static_cast<int>(_drawnBatches - callsBefore);
    // Drawn whole, the frame is listed again by runs once it is drawn (with
    // what its quads tell: the clears it needs not); after so many frames
    // by runs, by quads again, so that a frame that changes in part is told
    // from one that changes everywhere.
    if (_partialRedraw && damage.full) {
        if (!_listByRuns) {
            relist(true);
            _framesByRuns = 0;
        } else if (++_framesByRuns >= _framesByRunsLimit) {
            relist(false);
            _framesByRunsLimit = std::min(2 * _framesByRunsLimit, kMaxFramesByRuns);
        }
    } else if (_partialRedraw) {
        _framesByRunsLimit = kFramesByRuns;
    }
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
    _drawTiles.index(rects, _damage.width(), _damage.height());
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
    PixelRect around;
    for (const PixelRect& rect : rects) around = around.united(rect);
    for (std::size_t index = 0; index < _items.size(); ++index) {
        const DrawItem& item = _items[index];
        if (!item.bounds.intersects(around)) continue;
        const RectSet touched = rectsTouching(item.bounds);
        if (!touched) continue;
        // Where later quads cover part of it, it is drawn in the rest only.
        const bool inParts = _occluders->hasBoxes() && canDrawInParts(item) &&
                             _occluders->partsToDraw(static_cast<int>(index), item.bounds, item.quads,
                                                     isBatched(index), rects, touched, _costModel, _parts);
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
    _drawTiles.clear();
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

bool Renderer::isBatched(std::size_t index) const {
    const DrawItem& item = _items[index];
    if (item.material == 0) return false;
    const auto alike = [&](std::size_t other) {
        return _items[other].material == item.material && _items[other].pass == item.pass;
    };
    return (index > 0 && alike(index - 1)) || (index + 1 < _items.size() && alike(index + 1));
}

// Drawn in part, a rectangle is cleared where it needs it and gets every
// command that touches it (of a command of several quads, the quads that
// touch it), and the commands in a row of one material are one draw call,
// made again in each rectangle any of them touches with all their quads.
// Counted in pixels written (cleared, or covered by a command's bounds or
// its quads' boxes, a clear under a scissor with its weight), draw calls
// and quads sent. The whole frame is the last plan, drawn in one rectangle.
void Renderer::weighPlans(const std::vector<PixelRect>* const* plans, int count, double* costs) {
    static_assert(RectTiles::kTile == DamageTracker::kTile, "the plans' rectangles lie on the tracker's tiles");
    count = std::min(count, kMaxPlans);
    Tally tallies[kMaxPlans];
    PixelRect boxes[kMaxPlans], around;
    const PixelRect surface = surfaceRect();
    for (int p = 0; p < count; ++p) {
        _planTiles[p].index(*plans[p], surface.width, surface.height);
        for (const PixelRect& rect : *plans[p]) {
            boxes[p] = boxes[p].united(rect);
            if (!clearBitsIn(rect)) continue;
            tallies[p].pixels += static_cast<double>(rect.area()) + _costModel.clearCallPixels();
        }
        around = around.united(boxes[p]);
    }
    const auto pixelsIn = [&](int p, const PixelRect& box, RectSet set) {
        for (std::size_t i = 0; set != 0; ++i, set >>= 1) {
            if (set & 1) tallies[p].pixels += static_cast<double>(box.intersection((*plans[p])[i]).area());
        }
    };
    // Most commands of a frame that changed in part touch none of its
    // rectangles: one test leaves them out.
    for (const DrawItem& item : _items) {
        if (!item.bounds.intersects(around)) continue;
        if (item.firstQuad < 0) {
            RectTiles::Span span;
            bool spanKnown = false;
            for (int p = 0; p < count; ++p) {
                if (count > 1 && !item.bounds.intersects(boxes[p])) continue;
                if (plans[p]->size() == 1) {  // the box tells
                    tallies[p].pixels += static_cast<double>(item.bounds.intersection(boxes[p]).area());
                    tallies[p].add(item.material, item.pass, 1, item.quads);
                    continue;
                }
                if (!spanKnown) {
                    span = RectTiles::spanOf(item.bounds, surface.width, surface.height);
                    spanKnown = true;
                }
                const RectSet touched = _planTiles[p].touching(item.bounds, span);
                pixelsIn(p, item.bounds, touched);
                tallies[p].add(item.material, item.pass, touched, item.quads);
            }
            continue;
        }
        RectSet touched[kMaxPlans] = {};
        double sent[kMaxPlans] = {};
        const PixelRect* quadBoxes = &_quadBoxes[static_cast<std::size_t>(item.firstQuad)];
        for (int i = 0; i < item.quads; ++i) {
            if (!quadBoxes[i].intersects(around)) continue;
            const RectTiles::Span span = RectTiles::spanOf(quadBoxes[i], surface.width, surface.height);
            for (int p = 0; p < count; ++p) {
                const RectSet set = _planTiles[p].touching(quadBoxes[i], span);
                if (!set) continue;
                sent[p] += 1;
                touched[p] |= set;
                pixelsIn(p, quadBoxes[i], set);
            }
        }
        for (int p = 0; p < count; ++p) tallies[p].add(item.material, item.pass, touched[p], sent[p]);
    }
    for (int p = 0; p < count; ++p) {
        tallies[p].endRun();
        costs[p] = _costModel.partCost(tallies[p].pixels, tallies[p].calls, static_cast<double>(plans[p]->size()),
                                       tallies[p].quads);
        _planTiles[p].clear();
    }
    // The whole frame, added up as it was listed.
    Tally whole = _wholeTally;
    whole.endRun();
    if (clearBitsIn(surface)) whole.pixels += _costModel.wholeClearShare() * static_cast<double>(surface.area());
    costs[count] = _costModel.cost(whole.pixels, whole.calls, whole.quads);
}

// The cheapest of the rectangles, the tighter ones (joined only as their
// number asks), the one box around them all, and the whole frame, by the
// draw cost model.
void Renderer::choosePlan(DamageTracker::Damage& damage) {
    if (damage.full || damage.rects.empty()) return;
    if (damage.rects.size() > RectTiles::kMaxRects) {
        damage.full = true;
        return;
    }
    const std::vector<PixelRect>* plans[kMaxPlans];
    int count = 0;
    plans[count++] = &damage.rects;
    const bool tighter = !damage.tighterRects.empty() && damage.tighterRects.size() <= RectTiles::kMaxRects;
    if (tighter) plans[count++] = &damage.tighterRects;
    const std::vector<PixelRect>& around = tighter ? damage.tighterRects : damage.rects;
    if (around.size() > 1) {
        PixelRect box = around.front();
        for (const PixelRect& rect : around) box = box.united(rect);
        _oneBox.assign(1, box);
        plans[count++] = &_oneBox;
    }
    double costs[kMaxPlans + 1];
    weighPlans(plans, count, costs);
    int best = 0;
    for (int p = 1; p < count; ++p) {
        if (costs[p] < costs[best]) best = p;
    }
    if (costs[best] >= costs[count]) {
        damage.full = true;
    } else if (plans[best] != &damage.rects) {
        damage.rects = *plans[best];
    }
}
}  // namespace ge
