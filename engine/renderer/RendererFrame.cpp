// The director's frame: its passes kept, then drawn in full or where it
// changed since the frame the back buffer holds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "base/Services.h"
#include "renderer/DamageGeometry.h"
#include "renderer/FrameSurface.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"

namespace ge {

// ---- keeping the frame ---------------------------------------------------------

void Renderer::beginFrame(GLbitfield clearMask) {
    _frameStart = std::chrono::steady_clock::now();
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
    // The pixel counters need the list.
    const bool tracked = _partialRedraw && (_unlistedLeft == 0 || _countPixels);
    if (tracked || _countPixels) collectFrame();
    DamageTracker::Damage damage;
    if (tracked) {
        if (view) {
            markOverlays(view->getOverlayBoxes());
        }
        damage = _damage.endFrame(view ? view->getBufferAge() : 0);
        noteChangedEverywhere(damage);
    } else {
        damage.totalTiles = 0;
        if (_partialRedraw) {
            // Nothing listed: the next listed frame has no frame before.
            --_unlistedLeft;
            _damage.reset();
        }
    }
    _stats.listed = tracked;
    const bool wholeAnyway = damage.full;
    // Drawn in part only where that costs less than drawing it whole.
    if (tracked) choosePlan(damage);
    if (_countPixels) _stats.trackingMs = threadCpuMs() - trackingStart;
    _stats.surfacePixels = static_cast<double>(surfaceRect().area());
    _stats.changedTiles = damage.changedTiles;
    _stats.totalTiles = damage.totalTiles;
    // Some frames drawn are timed, to learn what a frame, a draw call and
    // drawing in part cost (on a software renderer only).
    const bool timed =
        _timeFrames && tracked && (damage.full || !damage.rects.empty()) && planTiming(damage, wholeAnyway);
    _stats.timed = timed;
    std::chrono::steady_clock::time_point drawStart;
    if (timed) {
        gl().Finish();
        drawStart = std::chrono::steady_clock::now();
    }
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
    if (timed) {
        gl().Finish();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - drawStart;
        if (damage.full) {
            _costModel.addSample(_plan.pixels, _plan.calls, took.count());
        } else {
            _costModel.addPartSample(_plan.pixels, _plan.calls, _plan.rects, _wholeCost, took.count());
        }
    }
    // What the commands added while they ran is not drawn this frame.
    clean();
}

// Frames drawn in part alone would not tell pixels from calls, nor frames
// drawn in full alone what drawing in part costs more: now and then a timed
// frame drawn in part is drawn in full, and one the part factor has drawn in
// full is drawn in part (so that the factor can come down again), each only
// where the model predicts it ends in the refresh its cheapest way would:
// no frame misses its beat for the model's sake.
bool Renderer::planTiming(DamageTracker::Damage& damage, bool wholeAnyway) {
    if (!wholeAnyway) {
        if (++_framesSinceTimed < kTimedEvery) return false;
        _framesSinceTimed = 0;
    }
    const double wholeMs = _costModel.predictMs(_wholeCost);
    if (damage.full) {
        const DrawCost& part = _partSetAsideCost;
        if (!wholeAnyway && !_partSetAside.empty() && ++_wholeOverPart >= kPartEvery &&
            endsInTheSameRefresh(_costModel.predictMs(_costModel.partCost(part.pixels, part.calls, part.rects)),
                                 wholeMs)) {
            _wholeOverPart = 0;
            damage.full = false;
            damage.rects = _partSetAside;
            _plan = part;
            _stats.forModel = true;
        } else {
            _timedSinceFull = 0;
        }
        return true;
    }
    if (++_timedSinceFull < kFullEvery) return true;
    const double partMs = _costModel.predictMs(_costModel.partCost(_plan.pixels, _plan.calls, _plan.rects));
    if (!endsInTheSameRefresh(wholeMs, partMs)) return true;
    _timedSinceFull = 0;
    damage.full = true;
    _plan = _whole;
    _stats.forModel = true;
    return true;
}

void Renderer::startNewScreen() {
    _costModel.startNewScreen();
    _partSetAside.clear();
    _wholeOverPart = 0;
}

bool Renderer::endsInTheSameRefresh(double ms, double cheapestMs) const {
    if (!(ms >= 0) || !(cheapestMs >= 0)) return false;
    const double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _frameStart).count();
    // The refresh a frame that draws until `at` is shown at.
    const double spare = _frameMs * (1 - kDrawShare);
    const auto refresh = [&](double at) { return std::max(1.0, std::ceil((at + spare) / _frameMs)); };
    return refresh(elapsed + ms) <= refresh(elapsed + cheapestMs);
}

void Renderer::noteChangedEverywhere(const DamageTracker::Damage& damage) {
    if (damage.totalTiles <= 0 || damage.changedTiles < damage.totalTiles) {
        _changedEverywhere = 0;
        return;
    }
    if (++_changedEverywhere < 2) return;
    _changedEverywhere = 0;
    _unlistedLeft = kUnlistedFrames;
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
    FrameSurface* view = Services::getInstance()->getFrameSurface();
    gl().Enable(GL_SCISSOR_TEST);
    _sceneCalls = {};
    _piecesOf = nullptr;
    for (const PixelRect& rect : rects) {
        gl().Scissor(rect.x, rect.y, rect.width, rect.height);
        if (view) view->setScissorLimit(toRect(rect));
        if (_clearMask) gl().Clear(_clearMask);
        if (_countPixels) countPixels(rect);
        _partRect = &rect;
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
            if (item.firstQuad >= 0) {
                visitQuadsIn(item, rect);
            } else {
                visitCommand(item.command);
            }
        }
        flush();
        if (current >= 0) {
            usePass(_passes[static_cast<std::size_t>(current)], false);
            if (current < _scenePassEnd) sceneEnd = callsSoFar();
        }
        _sceneCalls.batches += sceneEnd.batches - start.batches;
        _sceneCalls.vertices += sceneEnd.vertices - start.vertices;
    }
    _partRect = nullptr;
    if (view) view->clearScissorLimit();
    gl().Disable(GL_SCISSOR_TEST);
}

// Of a command of several quads, the runs of quads that touch the rectangle:
// the others draw nothing there, and their vertices are neither made nor
// sent again for it.
void Renderer::visitQuadsIn(const DrawItem& item, const PixelRect& rect) {
    auto* command = static_cast<QuadCommand*>(item.command);
    const PixelRect* boxes = &_quadBoxes[static_cast<std::size_t>(item.firstQuad)];
    std::ptrdiff_t start = -1;
    for (std::ptrdiff_t i = 0; i <= item.quads; ++i) {
        const bool inside = i < item.quads && boxes[i].intersects(rect);
        if (inside && start < 0) start = i;
        if (!inside && start >= 0) {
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

// Each rectangle is cleared and gets every command that touches it (of a
// command of several quads, the quads that touch it), whose vertices are
// made, uploaded and drawn again there, in as many draw calls as the runs
// of one material among them: what a rectangle cuts out of a batch costs
// draw calls, and a command under many rectangles is paid for in each.
// Counted in pixels written (cleared, or covered by a command's bounds, a
// quad adding a few) and draw calls.
Renderer::DrawCost Renderer::costIn(const PixelRect& area) const {
    constexpr double kQuadPixels = 64;
    DrawCost cost;
    cost.pixels = static_cast<double>(area.area());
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

// The cheapest of the rectangles, the one box around them all, and the
// whole frame, by the draw cost model (a draw call and a rectangle weighed
// in pixels, what is drawn in part weighed by the part factor).
void Renderer::choosePlan(DamageTracker::Damage& damage) {
    _whole = costIn(surfaceRect());
    _plan = _whole;
    const double whole = _costModel.cost(_plan.pixels, _plan.calls);
    _wholeCost = whole;
    _partSetAside.clear();
    if (damage.full || damage.rects.empty()) return;
    DrawCost inPart;
    PixelRect box = damage.rects.front();
    for (const PixelRect& rect : damage.rects) {
        const DrawCost cost = costIn(rect);
        inPart.pixels += cost.pixels;
        inPart.calls += cost.calls;
        box = box.united(rect);
    }
    inPart.rects = static_cast<double>(damage.rects.size());
    const auto partCost = [this](const DrawCost& c) { return _costModel.partCost(c.pixels, c.calls, c.rects); };
    double best = partCost(inPart);
    if (damage.rects.size() > 1) {
        DrawCost inBox = costIn(box);
        inBox.rects = 1;
        if (partCost(inBox) < best) {
            best = partCost(inBox);
            inPart = inBox;
            damage.rects.assign(1, box);
        }
    }
    if (best >= whole) {
        if (best / _costModel.partFactor() <= whole) {
            _partSetAside = damage.rects;
            _partSetAsideCost = inPart;
        }
        damage.full = true;
        return;
    }
    _plan = inPart;
}
}  // namespace ge
