/*
 * Derives two scales and a centred viewport from the frame size, the design size and the policy,
 * and uses them to convert rectangles from design points to pixels and touches from pixels to
 * design points. The frame size has to be set before the design resolution, because only the
 * latter recomputes the scales. Touches live in a file-wide slot table: a begin takes a slot and
 * creates the touch, moves update that same object, and an end or cancel frees the slot,
 * dispatches and then releases the touch.
 */
#include "platform/GLView.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/EventTouch.h"
#include "base/Touch.h"
#include "base/Services.h"
#include "gl/GLFunctions.h"
#include "scene/EventDispatcher.h"

namespace ge {

// 16-bit colour without alpha, a 16-bit depth buffer and no stencil.
GLContextAttrs GLView::_glContextAttrs = {5, 6, 5, 0, 16, 0};

namespace {

// The touches that are down, by slot; a set bit marks a used slot.
Touch* g_touches[GLView::MAX_TOUCHES] = {};
unsigned int g_indexBitsUsed = 0;

// Platform identifier -> slot.
std::map<intptr_t, int>& touchIdReorderMap() {
    // Holds an entry only while its touch is down, so a platform identifier can come back later
    // with another slot.
    static std::map<intptr_t, int> map;
    return map;
}

// Takes the lowest free slot, which keeps touch ids small: with slots 0 and 2 in use (bits 101) it
// returns 1 and leaves 111. Returns -1 when all are taken.
int takeUnusedIndex() {
    for (int i = 0; i < GLView::MAX_TOUCHES; ++i) {
        if (!(g_indexBitsUsed & (1u << i))) {
            g_indexBitsUsed |= 1u << i;
            return i;
        }
    }
    return -1;
}

void freeIndex(int index) { g_indexBitsUsed &= ~(1u << index); }

void dispatchTouches(EventTouch::EventCode code, EventTouch& event) {
    event.setEventCode(code);
    Services::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace

GLView::GLView() = default;

GLView::~GLView() = default;

void GLView::setGLContextAttrs(GLContextAttrs& glContextAttrs) { _glContextAttrs = glContextAttrs; }

GLContextAttrs GLView::getGLContextAttrs() { return _glContextAttrs; }

// Scales and viewport keep their old values here; they change at the next setDesignResolutionSize.
void GLView::setFrameSize(float width, float height) {
    _screenSize = Size(width, height);
    _designResolutionSize = _screenSize;
}

// ---- design resolution ---------------------------------------------------

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width == 0.0f || height == 0.0f) return;
    _designResolutionSize = Size(width, height);
    _resolutionPolicy = policy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize() {
    // A side that is not positive would give a zero or infinite scale, so the previous scales and
    // viewport stay.
    if (!(_screenSize.width > 0 && _screenSize.height > 0 && _designResolutionSize.width > 0 &&
          _designResolutionSize.height > 0)) {
        return;
    }
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;

    switch (_resolutionPolicy) {
        case ResolutionPolicy::NO_BORDER:
            // The larger scale fills the frame and lets the design area overflow it. A 1920x1080
            // frame with a 960x640 design has scales 2 and 1.6875; taking 2 gives a 1920x1280
            // viewport at y = -100.
            _scaleX = _scaleY = std::max(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::SHOW_ALL:
            // The smaller scale keeps the whole design area on the frame and leaves bars: the same
            // sizes give 1.6875 and a 1620x1080 viewport at x = 150.
            _scaleX = _scaleY = std::min(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            // The design width is replaced by what the frame can show, rounded up so that no gap
            // is left at the edge: 1920 / 1.6875 = 1137.8 becomes 1138.
            _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
            break;
        case ResolutionPolicy::EXACT_FIT:
        case ResolutionPolicy::UNKNOWN:
            break;
    }

    const float viewPortW = _designResolutionSize.width * _scaleX;
    const float viewPortH = _designResolutionSize.height * _scaleY;
    // Centring makes an origin negative where the scaled design area is larger than the frame.
    _viewPortRect.setRect((_screenSize.width - viewPortW) / 2, (_screenSize.height - viewPortH) / 2,
                          viewPortW, viewPortH);

    // The director's window and statistics follow the design size.
    Services::getInstance()->designResolutionChanged(getDesignResolutionSize());
}

Size GLView::getVisibleSize() const {
    // Only this policy cuts off part of the design area. At scale 2, a 1920x1080 frame shows
    // 960x540 of a 960x640 design, and getVisibleOrigin gives y = (640 - 540) / 2 = 50.
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    }
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2.0f,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2.0f);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const {
    const Vec2 origin = getVisibleOrigin();
    const Size size = getVisibleSize();
    return Rect(origin.x, origin.y, size.width, size.height);
}

// ---- GL state in design points -------------------------------------------

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    if (!glFunctionsLoaded()) return;
    // The viewport's origin shifts the position only, not the size. The casts drop fractions
    // towards zero.
    gl().Viewport(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
                  static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y),
                  static_cast<GLsizei>(w * _scaleX), static_cast<GLsizei>(h * _scaleY));
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
    if (!glFunctionsLoaded()) return;
    // Works with edges instead of sizes, so that intersecting with the limit is a plain max and
    // min per side.
    GLint left = static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x);
    GLint bottom = static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y);
    GLint right = left + static_cast<GLsizei>(w * _scaleX);
    GLint top = bottom + static_cast<GLsizei>(h * _scaleY);
    if (_hasScissorLimit) {
        left = std::max(left, static_cast<GLint>(_scissorLimit.origin.x));
        bottom = std::max(bottom, static_cast<GLint>(_scissorLimit.origin.y));
        right = std::min(right, static_cast<GLint>(_scissorLimit.origin.x + _scissorLimit.size.width));
        top = std::min(top, static_cast<GLint>(_scissorLimit.origin.y + _scissorLimit.size.height));
    }
    // A box wholly outside the limit has right < left or top < bottom; it becomes empty, since GL
    // rejects negative sizes.
    gl().Scissor(left, bottom, std::max(0, right - left), std::max(0, top - bottom));
}

bool GLView::isScissorEnabled() {
    return glFunctionsLoaded() && gl().IsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

// The inverse of setScissorInPoints, but it reads back what GL holds, so pixel truncation and the
// scissor limit show in the result.
Rect GLView::getScissorRect() const {
    GLfloat params[4] = {0, 0, 0, 0};
    if (glFunctionsLoaded()) gl().GetFloatv(GL_SCISSOR_BOX, params);
    return Rect((params[0] - _viewPortRect.origin.x) / _scaleX, (params[1] - _viewPortRect.origin.y) / _scaleY,
                params[2] / _scaleX, params[3] / _scaleY);
}

// ---- touches -------------------------------------------------------------

void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) {
    auto& map = touchIdReorderMap();
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        // An identifier that is already down keeps its slot and touch and is not begun twice.
        if (map.count(ids[i])) continue;
        const int index = takeUnusedIndex();
        if (index < 0) continue;  // every slot is taken: the touch is ignored
        Touch* touch = g_touches[index] = new Touch();
        // The y stays counted from the top. Subtracting the viewport's bottom offset still works
        // because the viewport is centred, so top and bottom margins are equal. With an x offset
        // of 150 and scale 1.6875, pixel 960 becomes 480 points.
        touch->setTouchInfo(index, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        map.emplace(ids[i], index);
        touchEvent.addTouch(touch);
    }
    // No event goes out when none of the touches was accepted.
    if (touchEvent.getTouches().empty()) return;
    dispatchTouches(EventTouch::EventCode::BEGAN, touchEvent);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) {
    auto& map = touchIdReorderMap();
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        auto it = map.find(ids[i]);
        // Skips touches that never got a slot, such as those begun while the table was full.
        if (it == map.end()) continue;
        Touch* touch = g_touches[it->second];
        if (!touch) return;
        touch->setTouchInfo(it->second, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        touchEvent.addTouch(touch);
    }
    if (touchEvent.getTouches().empty()) return;
    dispatchTouches(EventTouch::EventCode::MOVED, touchEvent);
}

void GLView::handleTouchesOfEndOrCancel(int eventCode, int num, intptr_t ids[], float xs[], float ys[]) {
    auto& map = touchIdReorderMap();
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        auto it = map.find(ids[i]);
        if (it == map.end()) continue;
        const int index = it->second;
        Touch* touch = g_touches[index];
        if (!touch) return;
        touch->setTouchInfo(index, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        touchEvent.addTouch(touch);
        // The slot and identifier are given up before the dispatch, so a touch begun from inside a
        // listener can already reuse them. The event still carries the touch itself.
        g_touches[index] = nullptr;
        freeIndex(index);
        map.erase(it);
    }
    if (touchEvent.getTouches().empty()) return;
    dispatchTouches(static_cast<EventTouch::EventCode>(eventCode), touchEvent);
    // Gives up the reference from the `new` in handleTouchesBegin. This has to follow the
    // dispatch, as listeners read the touch during it.
    for (Touch* touch : touchEvent.getTouches()) touch->release();
}

void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::ENDED), num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::CANCELLED), num, ids, xs, ys);
}

}  // namespace ge
