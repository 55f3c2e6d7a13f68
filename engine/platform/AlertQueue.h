#pragma once
// The alerts of the program, shown in the GL view one at a time, in the
// order they were asked for, over everything the director draws (the
// director draws the shown one after the scene each frame, outside the
// scene graph, so a change of scene keeps it). Asking returns at once and
// the frame loop goes on. While an alert shows it takes every touch, so the
// game under it hears none (each touch that does not close it is a log
// line); its button closes it with a click (pressed and released on the
// button) or the Return key (pressed and released while it shows), and the
// next one shows. The director owns the queue; its
// listeners are added with the first alert. Main thread only.
#include <cstdint>
#include <deque>

#include "base/RefPtr.h"
#include "platform/AlertView.h"

namespace ge {

class EventDispatcher;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class GLView;
class Touch;
class Renderer;

class AlertQueue {
public:
    // Ahead of every other listener.
    static constexpr int LISTENER_PRIORITY = -(1 << 30);

    explicit AlertQueue(EventDispatcher* dispatcher);
    ~AlertQueue();
    AlertQueue(const AlertQueue&) = delete;
    AlertQueue& operator=(const AlertQueue&) = delete;

    void push(const Alert& alert);
    // The alert on screen (the first of the queue), or null.
    const Alert* current() const { return _alerts.empty() ? nullptr : &_alerts.front(); }
    // The alerts shown and waiting.
    size_t size() const { return _alerts.size(); }
    // Closes the alert on screen; the next one shows.
    void dismiss();

    // Draws the alert on screen over the view's visible area (laid out again
    // when that changed); nothing without a view or an alert. The first call
    // with a view (the first frame) starts loading the alerts' font at the
    // view's sizes off the main thread, after the start's own work, so that
    // the first alert of a run is drawn without waiting for the system-font
    // renderer to start.
    void visit(Renderer* renderer, GLView* view);
    // The picture of the alert on screen as last drawn, or null.
    AlertView* getView() const { return _view.get(); }

private:
    void prepare(GLView* view);
    void listen();
    // The log line of a touch that the alert on screen took without closing.
    void logTaken(const Touch* touch) const;
    // Whether the press that began on alert `serial` may close the one on
    // screen.
    bool stillShows(uint64_t serial) const { return !_alerts.empty() && serial == _shownSerial; }

    EventDispatcher* _dispatcher;
    std::deque<Alert> _alerts;
    float _preparedScale = 0;  // the content scale factor prepared (0: none)
    // Alerts are numbered as they come to the front, from 1.
    uint64_t _shownSerial = 1;
    RefPtr<AlertView> _view;
    RefPtr<EventListenerTouchOneByOne> _touches;
    RefPtr<EventListenerKeyboard> _keys;
    // The touch pressing the button (-1: none), and the alerts on screen
    // when it and the Return key went down (0: none).
    int _pressingTouch = -1;
    uint64_t _pressSerial = 0;
    uint64_t _returnSerial = 0;
};

}  // namespace ge
