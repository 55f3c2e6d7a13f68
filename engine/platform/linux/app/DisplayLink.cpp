/*
 * Turns a count of refreshes into due times for a run loop's timer; fire() moves the count past
 * the present before it calls the target.
 */
#include "platform/linux/app/DisplayLink.h"

#include <utility>

namespace ge {

DisplayLink::DisplayLink(Target target) : _target(std::move(target)) {}

DisplayLink::~DisplayLink() { invalidate(); }

void DisplayLink::setFrameInterval(int interval) { _frameInterval = interval < 1 ? 1 : interval; }

void DisplayLink::addToRunLoop(RunLoop* loop) {
    invalidate();
    if (!loop) return;
    _loop = loop;
    _origin = RunLoop::now();
    _nextRefresh = _frameInterval;
    _loop->addTimer(this);
}

void DisplayLink::invalidate() {
    if (_loop) _loop->removeTimer(this);
    _loop = nullptr;
}

int64_t DisplayLink::refreshTime(int64_t index) const {
    // In microseconds and always from the origin, so rounding does not add up: refresh 1 is at
    // 16666, refresh 3 at 50000.
    return _origin + index * 1000000 / kRefreshesPerSecond;
}

int64_t DisplayLink::nextFireTime() const { return refreshTime(_nextRefresh); }

void DisplayLink::fire(int64_t now) {
    // With interval 1, refresh 1 fired at 40000 moves on to 2 (33333, past), then 3 (50000).
    do {
        _nextRefresh += _frameInterval;
    } while (refreshTime(_nextRefresh) <= now);
    // The target may invalidate or delete this link, so nothing of it is
    // touched after the call.
    Target target = _target;
    if (target) target(this);
}

}  // namespace ge
