// ZVKScrollView: the motion of the content. P is the content's position (its
// lower left corner in the view), W x H its size, w x h the view's; the
// content is in bounds while P.x lies in [w - W, 0] and P.y in [h - H, 0].
#include <algorithm>
#include <cmath>

#include "ui/ZVKScrollView.h"

namespace ge::ui {

namespace {

constexpr float kDragThreshold = 10.0f;  // points from the start before a drag moves
constexpr float kMaxSpeed = 5000.0f;     // points a second, per axis
constexpr float kRestSpeed = 5.0f;       // below it the motion stops
constexpr float kSpring = 50.0f;         // pull back per point out of bounds, released
constexpr float kDragSpring = 200.0f;    // the same while dragging
constexpr float kDragPush = 200.0f;      // push in the drag's direction on a locked axis
constexpr float kResistance = 0.03f;     // outward moves shrink by e^(-k |offset|)
constexpr float kRadiansToDegrees = 57.29578f;

bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

float sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// 1 while the move goes the way the correction does, less the farther out.
float resistance(float correction, float move) {
    // With the content 40 points out, a move farther out is scaled by e^(-1.2), about 0.3, while a
    // move back in keeps its full length.
    if (correction == 0.0f || sign(correction) == sign(move)) return 1.0f;
    return std::exp(-kResistance * std::fabs(correction));
}

}  // namespace

// Each axis is limited on its own. With a 300 wide view and 500 wide content, x = -250 leaves the
// right edge 50 points inside, so it becomes 300 - 500 = -200.
Vec2 ZVKScrollView::clampPosition(Vec2 p) const {
    const Size inner = _innerContainer->getContentSize();
    if (p.x > 0.0f) p.x = 0.0f;
    if (p.x + inner.width - _contentSize.width < 0.0f) p.x = _contentSize.width - inner.width;
    if (p.y > 0.0f) p.y = 0.0f;
    if (p.y + inner.height - _contentSize.height < 0.0f) p.y = _contentSize.height - inner.height;
    return p;
}

// Besides returning the correction it refills both side sets, which moveWithBounce and
// applyDamping read later in the frame. For a 300 wide view and 500 wide content, x = 12 gives -12
// and LEFT, and x = -230 gives +30 and RIGHT. At x = 0.4 the correction is 0 and LEFT is only
// marked as near; exactly on an edge, neither set is marked.
Vec2 ZVKScrollView::getOutOfBoundsOffset() {
    _outOfBoundsSides = 0;
    _nearEdgeSides = 0;
    const Vec2 p = _innerContainer->getPosition();
    const Size inner = _innerContainer->getContentSize();
    const float right = p.x + inner.width - _contentSize.width;
    const float top = p.y + inner.height - _contentSize.height;

    // One axis: low is P (the left or bottom edge inside when positive),
    // high the far edge (inside when negative).
    auto correct = [this](float low, float high, int lowSide, int highSide) {
        float correction = 0.0f;
        if (low > 0.0f) {
            if (low < 1.0f) {
                _nearEdgeSides |= lowSide;
            } else {
                correction = -low;
            }
        }
        if (high < 0.0f) {
            if (std::fabs(high) < 1.0f) {
                _nearEdgeSides |= highSide;
                correction = 0.0f;
            } else {
                correction = -high;
            }
        }
        return correction;
    };
    const Vec2 c(correct(p.x, right, LEFT, RIGHT), correct(p.y, top, BOTTOM, TOP));
    // The sign of the correction tells the side: negative means the left or bottom edge has come
    // inside the view, positive the right or top.
    if (c.x < 0.0f) _outOfBoundsSides |= LEFT;
    if (c.x > 0.0f) _outOfBoundsSides |= RIGHT;
    if (c.y < 0.0f) _outOfBoundsSides |= BOTTOM;
    if (c.y > 0.0f) _outOfBoundsSides |= TOP;
    return c;
}

// Stops only moves that head outward, so content already out of bounds can still travel back in.
// At x = -5 a delta of 8 would reach 3 and is cut to 0, and that axis loses its velocity and
// acceleration.
Vec2 ZVKScrollView::limitDeltaAtEdges(const Vec2& delta) {
    _edgeHit = false;
    const Size inner = _innerContainer->getContentSize();
    Vec2 p = _innerContainer->getPosition() + delta;
    auto stopX = [&](float x) {
        p.x = x;
        _velocity.x = _acceleration.x = 0.0f;
        _edgeHit = true;
    };
    auto stopY = [&](float y) {
        p.y = y;
        _velocity.y = _acceleration.y = 0.0f;
        _edgeHit = true;
    };
    if (delta.x > 0.0f && p.x > 0.0f) stopX(0.0f);
    if (delta.x < 0.0f && p.x + inner.width - _contentSize.width < 0.0f) stopX(_contentSize.width - inner.width);
    if (delta.y > 0.0f && p.y > 0.0f) stopY(0.0f);
    if (delta.y < 0.0f && p.y + inner.height - _contentSize.height < 0.0f) stopY(_contentSize.height - inner.height);
    return p;
}

Vec2 ZVKScrollView::moveClamped(const Vec2& delta) {
    if (_bounceEnabled) return _innerContainer->getPosition() + delta;
    // _edgeHit is what update tests before calling the auto-scroll's end callback, so a drag or
    // fling that meets an edge puts the earlier value back.
    const bool edgeHit = _edgeHit;
    const Vec2 p = limitDeltaAtEdges(delta);
    _edgeHit = edgeHit;
    return p;
}

// Relies on the side sets from getOutOfBoundsOffset in the same frame. Once no side is out by a
// point or more, an edge less than a point inside is snapped into line and its axis halted, which
// ends the spring: x = 0.4 becomes 0.
Vec2 ZVKScrollView::moveWithBounce(const Vec2& delta) {
    Vec2 p = _innerContainer->getPosition() + delta;
    if (_outOfBoundsSides != 0 || _nearEdgeSides == 0) return p;
    const Size inner = _innerContainer->getContentSize();
    if (_nearEdgeSides & (LEFT | RIGHT)) {
        p.x = (_nearEdgeSides & LEFT) ? 0.0f : _contentSize.width - inner.width;
        _velocity.x = _acceleration.x = 0.0f;
    }
    if (_nearEdgeSides & (TOP | BOTTOM)) {
        p.y = (_nearEdgeSides & BOTTOM) ? 0.0f : _contentSize.height - inner.height;
        _velocity.y = _acceleration.y = 0.0f;
    }
    return p;
}

// The factors apply once per frame, not per second, so the frame rate affects how fast motion
// dies; at 0.93, ten frames leave about 48% of the speed. While the content is out of bounds with
// bounce on, only the axes that are out are damped.
void ZVKScrollView::applyDamping() {
    if (_bounceEnabled && _outOfBoundsSides != 0) {
        if (_outOfBoundsSides & (LEFT | RIGHT)) {
            _velocity.x *= 0.8f;
            _acceleration.x *= 0.9f;
        }
        if (_outOfBoundsSides & (TOP | BOTTOM)) {
            _velocity.y *= 0.8f;
            _acceleration.y *= 0.9f;
        }
        return;
    }
    _velocity *= 0.93f;
    _acceleration *= 0.93f;
}

void ZVKScrollView::stopMotion() {
    _velocity = _acceleration = _dragVelocity = Vec2::ZERO;
    // Clearing _touchHeld lets update run again, and clearing _dragging makes further moves do
    // nothing until the next press.
    _dragging = _touchHeld = false;
    _lockedAxis = 0;
}

// ---------------------------------------------------------------------------
// The frame step

void ZVKScrollView::update(float dt) {
    // Must come before the return for a held touch, since onDragMoved times its moves with this
    // clock.
    if (_dragging) _dragClock += dt;
    // Also ahead of that return, so children are reported during a drag; they are seen where the
    // last frame or touch left them.
    if (_moving) updateChildrenVisibility();
    if (_touchHeld) return;

    if (_bounceEnabled) {
        const Vec2 c = getOutOfBoundsOffset();
        // Only an axis that is out of bounds is overwritten: 12 points past the left edge gives
        // -600. The other keeps its decaying acceleration.
        if (c.x != 0.0f) _acceleration.x = kSpring * c.x;
        if (c.y != 0.0f) _acceleration.y = kSpring * c.y;
    }
    _velocity.x = std::clamp(_velocity.x, -kMaxSpeed, kMaxSpeed);
    _velocity.y = std::clamp(_velocity.y, -kMaxSpeed, kMaxSpeed);
    // The displacement uses the velocity from before this frame's acceleration, so it is computed
    // before the velocity is advanced. At 600 points a second and no acceleration, a frame of 1/60
    // s moves 10 points.
    Vec2 d = _velocity * dt + _acceleration * (0.5f * dt * dt);
    _velocity += _acceleration * dt;

    bool autoScrollFrame = false;
    if (_velocity.x == 0.0f && _velocity.y == 0.0f) {
        if (_autoScrollEnabled) {
            // Normalizing leaves the pace to the speed alone: at 120 points a second, a 1/60 s
            // frame moves 2 points.
            d = _autoScrollDirection.getNormalized() * (_autoScrollSpeed * dt);
            autoScrollFrame = true;
        } else {
            _moving = false;
        }
    }
    // Auto-scroll stops at the edges even when bounce is on.
    const Vec2 p = autoScrollFrame ? limitDeltaAtEdges(d) : (_bounceEnabled ? moveWithBounce(d) : moveClamped(d));
    // Tested before the position is set, so the content keeps its last finite place.
    if (!finite(p) || !finite(_velocity) || !finite(_acceleration)) {
        stopMotion();
        return;
    }
    _innerContainer->setPosition(p);

    applyDamping();
    // Sets an exact zero, because the auto-scroll and the end of _moving wait for a velocity equal
    // to zero.
    if (_velocity.length() < kRestSpeed) _velocity = _acceleration = Vec2::ZERO;
    if (_autoScrollEnabled && _edgeHit && _autoScrollEndCallback) _autoScrollEndCallback(this);
}

void ZVKScrollView::setAutoScroll(bool enabled, const Vec2& direction, const ViewCallback& endCallback, float speed) {
    _autoScrollEnabled = enabled;
    _autoScrollDirection = direction;
    _autoScrollEndCallback = endCallback;
    _autoScrollSpeed = speed;
    // update only ever clears _moving, so it is set here to have visibility reported while
    // auto-scrolling.
    _moving = enabled;
}

// ---------------------------------------------------------------------------
// The drag

void ZVKScrollView::onDragBegan(const Vec2& point) {
    const Vec2 local = convertToNodeSpace(point);
    if (!finite(local)) {
        stopMotion();
        return;
    }
    _dragging = true;
    _dragClock = _lastMoveTime = 0.0f;
    // Makes update leave the content to the finger; with the velocity zeroed below, a press also
    // halts a running fling.
    _touchHeld = true;
    _acceleration = _dragVelocity = _velocity = Vec2::ZERO;
    _lockedAxis = 0;
    _touchStartPoint = _touchPreviousPoint = local;
}

void ZVKScrollView::onDragMoved(const Vec2& point) {
    if (!_dragging) return;
    const Vec2 current = convertToNodeSpace(point);
    if (!finite(current)) {
        stopMotion();
        return;
    }
    _touchCurrentPoint = current;
    if ((_touchStartPoint - current).length() > kDragThreshold) {
        _moving = true;
        _lockedAxis = resolveDragDirection(_touchStartPoint, current);
        Vec2 m = current - _touchPreviousPoint;
        if (_bounceEnabled) {
            const Vec2 c = getOutOfBoundsOffset();
            _acceleration = c * kDragSpring;
            m = Vec2(resistance(c.x, m.x) * m.x, resistance(c.y, m.y) * m.y);
        }
        // update does not use the acceleration while the finger is down, so these pushes act after
        // the release and fade with the damping. With bounce on, an axis out of bounds gets the
        // spring's value instead.
        switch (_lockedAxis) {
            case BOTH:
                if (_acceleration.x == 0.0f) _acceleration.x = m.x < 0.0f ? -kDragPush : kDragPush;
                if (_acceleration.y == 0.0f) _acceleration.y = m.y < 0.0f ? -kDragPush : kDragPush;
                break;
            case VERTICAL:
                m.x = 0.0f;
                _acceleration.y = m.y < 0.0f ? -kDragPush : kDragPush;
                break;
            case HORIZONTAL:
                m.y = 0.0f;
                _acceleration.x = m.x < 0.0f ? -kDragPush : kDragPush;
                break;
            default:
                break;
        }
        _innerContainer->setPosition(moveClamped(m));
        const float t = _dragClock - _lastMoveTime;
        _lastMoveTime = _dragClock;
        // The clock advances only in update, so two moves within one frame give t = 0; times under
        // 0.01 s count as 0.01. Five points in 1/60 s give 300 points a second, and in no time
        // 500.
        _dragVelocity = t < 0.01f ? m * 100.0f : m * (1.0f / t);
    }
    // Updated below the threshold as well, so a finger going from 8 to 12 points away moves the
    // content by 4, not by 12.
    _touchPreviousPoint = current;
}

void ZVKScrollView::onDragEnded(const Vec2& /*point*/) {
    _dragging = false;
    _dragClock = _lastMoveTime = 0.0f;
    _touchHeld = false;
    _lockedAxis = 0;
    // A press without a counted move leaves _dragVelocity at zero, so a tap starts no fling.
    _velocity = _dragVelocity;
    _dragVelocity = Vec2::ZERO;
}

int ZVKScrollView::resolveDragDirection(const Vec2& start, const Vec2& current) {
    if (_lockedAxis != 0) return _lockedAxis;
    if (!(_dragAxisLock && _direction == BOTH)) return _direction;
    const Vec2 d = current - start;
    // Absolute values fold every direction into 0 to 90 degrees. A drag of 3 across and 10 up is
    // about 73 degrees and locks to VERTICAL; 8 by 8 is 45 and stays BOTH. The result holds until
    // the next press or release.
    const float angle = std::fabs(std::atan2(std::fabs(d.y), std::fabs(d.x))) * kRadiansToDegrees;
    if (angle > 70.0f && angle <= 90.0f) return VERTICAL;
    if (angle >= 0.0f && angle < 20.0f) return HORIZONTAL;
    return BOTH;
}

}  // namespace ge::ui
