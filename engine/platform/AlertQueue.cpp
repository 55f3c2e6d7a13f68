/*
 * Keeps the alerts in a deque whose front is the one on screen: push appends and sees that the
 * input listeners exist, visit builds or reuses the picture of the front, and the listeners turn a
 * click or the Return key into dismiss. A serial that grows with each dismissal ties a press to
 * the alert it began on, so a press begun on one alert cannot close the next. The listeners stay
 * registered when the deque runs empty and then let input pass.
 */
#include "platform/AlertQueue.h"

#include "scene/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "math/Mat4.h"
#include "platform/Device.h"
#include "platform/GLView.h"

namespace ge {

AlertQueue::AlertQueue(EventDispatcher* dispatcher) : _dispatcher(dispatcher) {}

// The listeners' callbacks hold this pointer, so both must leave the dispatcher before the members
// are gone.
AlertQueue::~AlertQueue() {
    if (!_dispatcher) return;
    if (_touches) _dispatcher->removeEventListener(_touches.get());
    if (_keys) _dispatcher->removeEventListener(_keys.get());
}

void AlertQueue::push(const Alert& alert) {
    _alerts.push_back(alert);
    listen();
}

// Dropping the view makes the next visit build one for the new front. _returnSerial is left alone:
// if Return went down on alert 1 and the button closes it, the release compares 1 with 2 and
// closes nothing.
void AlertQueue::dismiss() {
    if (_alerts.empty()) return;
    _alerts.pop_front();
    ++_shownSerial;
    _view.reset();
    _pressingTouch = -1;
}

// A content scale factor already prepared is not loaded again.
void AlertQueue::prepare(GLView* view) {
    if (view->getContentScaleFactor() == _preparedScale) return;
    _preparedScale = view->getContentScaleFactor();
    Device::prepareSystemFont(AlertView::FONT_NAME, AlertView::fontSizes(_preparedScale));
}

void AlertQueue::visit(Renderer* renderer, GLView* view) {
    if (!view) return;
    prepare(view);
    if (_alerts.empty()) return;
    const AlertView::Frame frame{view->getVisibleRect(), view->getScaleX(), view->getScaleY(),
                                 view->getContentScaleFactor()};
    // The picture is rebuilt after a dismissal or a change of frame and otherwise reused with its
    // pressed look. If none can be made, the next frame tries again.
    if (!_view || _view->getFrame() != frame) {
        _view = AlertView::create(_alerts.front(), frame);
        if (!_view) return;
    }
    _view->visit(renderer, Mat4::IDENTITY, 0);
}

void AlertQueue::logTaken(const Touch* touch) const {
    const Vec2 at = touch->getLocation();
    log("AlertQueue: the touch at (%.0f, %.0f) went to the alert \"%s\", not to the game", at.x, at.y,
        _alerts.empty() ? "" : _alerts.front().title.c_str());
}

void AlertQueue::listen() {
    // Both listeners are made in one go, so _touches alone tells whether that has happened.
    if (_touches || !_dispatcher) return;

    _touches = EventListenerTouchOneByOne::create();
    _touches->setSwallowTouches(true);
    // Every touch is taken while an alert shows; one that lands on the
    // button presses it.
    _touches->onTouchBegan = [this](Touch* touch, Event*) {
        if (_alerts.empty()) return false;
        // Just one touch at a time can press the button; a second finger on it is taken and
        // logged.
        if (_pressingTouch < 0 && _view && _view->isOnButton(touch->getLocation())) {
            _pressingTouch = touch->getId();
            _pressSerial = _shownSerial;
            _view->setButtonPressed(true);
        } else {
            logTaken(touch);
        }
        return true;
    };
    _touches->onTouchMoved = [this](Touch* touch, Event*) {
        if (touch->getId() != _pressingTouch || !_view || !stillShows(_pressSerial)) return;
        _view->setButtonPressed(_view->isOnButton(touch->getLocation()));
    };
    auto release = [this](Touch* touch, bool ended) {
        if (touch->getId() != _pressingTouch) return;
        _pressingTouch = -1;
        if (!_view || !stillShows(_pressSerial)) return;
        _view->setButtonPressed(false);
        if (ended && _view->isOnButton(touch->getLocation())) {
            dismiss();
        } else {
            logTaken(touch);
        }
    };
    _touches->onTouchEnded = [release](Touch* touch, Event*) { release(touch, true); };
    _touches->onTouchCancelled = [release](Touch* touch, Event*) { release(touch, false); };
    _dispatcher->addEventListenerWithFixedPriority(_touches.get(), LISTENER_PRIORITY);

    // Keys go no further while an alert shows.
    _keys = EventListenerKeyboard::create();
    _keys->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) {
        if (_alerts.empty()) return;
        event->stopPropagation();
        // A further press event while the key is held keeps the first serial; otherwise holding
        // Return through a dismissal would tie the key to the next alert.
        if (key == EventKeyboard::KEY_ENTER && _returnSerial == 0) _returnSerial = _shownSerial;
    };
    _keys->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) {
        if (key == EventKeyboard::KEY_ENTER) {
            // A release with no recorded press has serial 0, which matches no alert because
            // numbering starts at 1.
            const uint64_t serial = _returnSerial;
            _returnSerial = 0;
            if (stillShows(serial)) {
                event->stopPropagation();
                dismiss();
                return;
            }
        }
        if (!_alerts.empty()) event->stopPropagation();
    };
    _dispatcher->addEventListenerWithFixedPriority(_keys.get(), LISTENER_PRIORITY);
}

}  // namespace ge
