/*
 * Drains SDL's event queue and passes what it finds to the handler registered for the event's
 * window, or to the application handler. Mouse and fingers both become touches: a press makes an
 * entry in _touches with a fresh id, moves update it, and a release or a cancel removes it, so a
 * move or release without an entry is dropped. The table of window handlers is shared by the whole
 * process, whereas the touches belong to the pump. The post methods push synthetic events into the
 * same queue, so these take the same path as real ones.
 */
#include "platform/linux/window/SDLEventPump.h"

#include <SDL2/SDL.h>

#include <vector>

#include "base/EventKeyboard.h"
#include "base/Log.h"

namespace ge {

namespace {

// Paired with 0 this is the mouse's single slot in _touches, so the mouse holds at most one touch
// at a time.
constexpr int64_t kMouseDevice = -1;

std::map<uint32_t, WindowEventHandler*>& windowHandlers() {
    // Built on first use and shared by the static methods. The pointers are not owned, so a
    // handler has to be removed before it is destroyed.
    static std::map<uint32_t, WindowEventHandler*> handlers;
    return handlers;
}

WindowEventHandler* handlerOf(uint32_t windowId) {
    auto& handlers = windowHandlers();
    auto it = handlers.find(windowId);
    if (it != handlers.end()) return it->second;
    // Events without a window (id 0) go to the only window there is.
    if (windowId == 0 && handlers.size() == 1) return handlers.begin()->second;
    // A non-zero id that is not registered gets no fallback, so events still queued for a removed
    // window are dropped.
    return nullptr;
}

// A finger's position in points of its window.
void fingerToWindow(const SDL_TouchFingerEvent& finger, float& x, float& y) {
    int w = 0, h = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(finger.windowID)) SDL_GetWindowSize(window, &w, &h);
    // SDL gives fingers as fractions of the window: 0.5 across a window 800 points wide is 400. If
    // the window is gone, the size stays 0 and so does the position.
    x = finger.x * static_cast<float>(w);
    y = finger.y * static_cast<float>(h);
}

// The keys the engine knows, with their SDL codes.
struct KnownKey {
    SDL_Keycode sdl;
    int engine;
};
// Order matters to postKey, which takes the first match: KEY_ENTER is posted as SDLK_RETURN, while
// both enter keys are reported as KEY_ENTER.
constexpr KnownKey kKnownKeys[] = {{SDLK_LEFT, EventKeyboard::KEY_LEFT_ARROW},
                                   {SDLK_RIGHT, EventKeyboard::KEY_RIGHT_ARROW},
                                   {SDLK_UP, EventKeyboard::KEY_UP_ARROW},
                                   {SDLK_DOWN, EventKeyboard::KEY_DOWN_ARROW},
                                   {SDLK_RETURN, EventKeyboard::KEY_ENTER},
                                   {SDLK_KP_ENTER, EventKeyboard::KEY_ENTER}};

// Keys the engine does not know are not reported.
void reportKey(uint32_t windowId, SDL_Keycode key, bool pressed) {
    for (const KnownKey& known : kKnownKeys) {
        if (known.sdl != key) continue;
        if (WindowEventHandler* handler = handlerOf(windowId)) handler->onKey(known.engine, pressed);
        return;
    }
}

}  // namespace

std::unique_ptr<SDLEventPump> SDLEventPump::create() {
    // SDL counts subsystem starts, so this one is paired with the quit in the destructor; a
    // failure returns before a pump exists and leaves nothing to quit.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        log("SDL: the event queue cannot start: %s", SDL_GetError());
        return nullptr;
    }
    // Mouse and touch screen stay apart: neither makes up events of the other
    // (made-up mouse events are dropped below all the same).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    std::unique_ptr<SDLEventPump> pump(new SDLEventPump());
    // The number is -1 when SDL has no event types left; wake() then does nothing.
    pump->_wakeEvent = SDL_RegisterEvents(1);
    return pump;
}

SDLEventPump::~SDLEventPump() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

void SDLEventPump::addWindowHandler(uint32_t windowId, WindowEventHandler* handler) {
    windowHandlers()[windowId] = handler;
}

void SDLEventPump::removeWindowHandler(uint32_t windowId) { windowHandlers().erase(windowId); }

void SDLEventPump::startTextInput() { SDL_StartTextInput(); }

void SDLEventPump::stopTextInput() { SDL_StopTextInput(); }

void SDLEventPump::postMouseButton(uint32_t windowId, bool down, int x, int y, bool fromTouch) {
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowId;
    // SDL_TOUCH_MOUSEID marks the event as made up from a finger, which handle() drops.
    event.button.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void SDLEventPump::postMouseMotion(uint32_t windowId, int x, int y, bool fromTouch) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    event.motion.state = SDL_BUTTON_LMASK;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void SDLEventPump::postFinger(uint32_t windowId, TouchPhase phase, int64_t fingerId, float x, float y) {
    SDL_Event event;
    SDL_zero(event);
    // A phase other than BEGAN or MOVED, CANCELLED included, arrives as a lifted finger and is
    // reported as ENDED.
    event.type = phase == TouchPhase::BEGAN ? SDL_FINGERDOWN : phase == TouchPhase::MOVED ? SDL_FINGERMOTION : SDL_FINGERUP;
    // A fixed device number, so fingerId alone tells posted fingers apart.
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = fingerId;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.pressure = 1.0f;
    event.tfinger.windowID = windowId;
    SDL_PushEvent(&event);
}

void SDLEventPump::postWindowChange(uint32_t windowId, WindowChange change) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId;
    switch (change) {
        case WindowChange::FOCUS_LOST: event.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
        case WindowChange::MINIMISED: event.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
        case WindowChange::RESTORED: event.window.event = SDL_WINDOWEVENT_RESTORED; break;
        case WindowChange::CLOSE: event.window.event = SDL_WINDOWEVENT_CLOSE; break;
    }
    SDL_PushEvent(&event);
}

void SDLEventPump::resizeWindow(uint32_t windowId, int width, int height) {
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_SetWindowSize(window, width, height);
}

void SDLEventPump::postTextInput(uint32_t windowId, const std::string& text) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    event.text.windowID = windowId;
    // Text longer than the event's fixed buffer is cut to fit, with its terminating zero.
    SDL_strlcpy(event.text.text, text.c_str(), sizeof event.text.text);
    SDL_PushEvent(&event);
}

void SDLEventPump::postKey(uint32_t windowId, int keyCode, bool down) {
    for (const KnownKey& known : kKnownKeys) {
        if (known.engine != keyCode) continue;
        SDL_Event event;
        SDL_zero(event);
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = windowId;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = known.sdl;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(known.sdl);
        SDL_PushEvent(&event);
        return;
    }
}

void SDLEventPump::wake() {
    if (_wakeEvent == static_cast<uint32_t>(-1)) return;
    SDL_Event event;
    SDL_zero(event);
    // handle() ignores this type; its arrival alone ends a blocking wait in waitAndHandle().
    event.type = _wakeEvent;
    SDL_PushEvent(&event);
}

void SDLEventPump::waitAndHandle(int timeoutMs) {
    SDL_Event event;
    bool got = false;
    // 0 looks without waiting, a negative timeout waits until an event comes, and a positive one
    // waits at most that many milliseconds.
    if (timeoutMs == 0) {
        got = SDL_PollEvent(&event) != 0;
    } else if (timeoutMs < 0) {
        got = SDL_WaitEvent(&event) != 0;
    } else {
        got = SDL_WaitEventTimeout(&event, timeoutMs) != 0;
    }
    // The rest of the queue is emptied without waiting, including events that handlers push
    // meanwhile.
    while (got) {
        handle(&event);
        got = SDL_PollEvent(&event) != 0;
    }
}

void SDLEventPump::report(uint32_t windowId, TouchPhase phase, intptr_t id, float x, float y) {
    if (WindowEventHandler* handler = handlerOf(windowId)) handler->onTouches(phase, {{id, x, y}});
}

// The entries are gone before the handler hears of them, and also when there is no handler. A
// later move or release of a cancelled touch finds no entry, so it is not reported as ENDED too.
void SDLEventPump::cancelTouches(uint32_t windowId) {
    std::vector<PlatformTouch> cancelled;
    for (auto it = _touches.begin(); it != _touches.end();) {
        if (it->second.windowId == windowId) {
            cancelled.push_back({it->second.id, it->second.x, it->second.y});
            it = _touches.erase(it);
        } else {
            ++it;
        }
    }
    WindowEventHandler* handler = handlerOf(windowId);
    if (handler && !cancelled.empty()) handler->onTouches(TouchPhase::CANCELLED, cancelled);
}

void SDLEventPump::handle(const void* sdlEvent) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN: {
            const SDL_MouseButtonEvent& b = event.button;
            if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) break;
            const TouchKey key{kMouseDevice, 0};
            // A press while the mouse already has a touch is ignored, so a touch begins once.
            if (_touches.count(key)) break;
            // The touch stays with the window it began in, whichever window later events name. Ids
            // count up from 1 and are not reused by this pump.
            const ActiveTouch touch{b.windowID, _nextTouchId++, float(b.x), float(b.y)};
            _touches[key] = touch;
            report(touch.windowId, TouchPhase::BEGAN, touch.id, touch.x, touch.y);
            break;
        }
        case SDL_MOUSEMOTION: {
            const SDL_MouseMotionEvent& m = event.motion;
            auto it = _touches.find({kMouseDevice, 0});
            // Without an entry no touch is down, and plain hovering is not reported.
            if (m.which == SDL_TOUCH_MOUSEID || it == _touches.end()) break;
            it->second.x = float(m.x);
            it->second.y = float(m.y);
            report(it->second.windowId, TouchPhase::MOVED, it->second.id, it->second.x, it->second.y);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& b = event.button;
            auto it = _touches.find({kMouseDevice, 0});
            if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT || it == _touches.end()) break;
            // Copied because erasing destroys the entry, and that happens before the handler is
            // called.
            const ActiveTouch touch = it->second;
            _touches.erase(it);
            report(touch.windowId, TouchPhase::ENDED, touch.id, float(b.x), float(b.y));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            const TouchKey key{static_cast<int64_t>(f.touchId), static_cast<int64_t>(f.fingerId)};
            float x = 0, y = 0;
            fingerToWindow(f, x, y);
            auto it = _touches.find(key);
            if (event.type == SDL_FINGERDOWN) {
                if (it != _touches.end()) break;
                const ActiveTouch touch{f.windowID, _nextTouchId++, x, y};
                _touches[key] = touch;
                report(touch.windowId, TouchPhase::BEGAN, touch.id, x, y);
            } else if (it != _touches.end()) {
                ActiveTouch touch = it->second;
                touch.x = x;
                touch.y = y;
                if (event.type == SDL_FINGERUP) {
                    _touches.erase(it);
                    report(touch.windowId, TouchPhase::ENDED, touch.id, x, y);
                } else {
                    it->second = touch;
                    report(touch.windowId, TouchPhase::MOVED, touch.id, x, y);
                }
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (WindowEventHandler* handler = handlerOf(event.text.windowID)) handler->onTextInput(event.text.text);
            break;
        case SDL_TEXTEDITING:
            if (WindowEventHandler* handler = handlerOf(event.edit.windowID)) handler->onTextEditing(event.edit.text);
            break;
        case SDL_KEYDOWN:
            // Backspace deletes only while text input is on. It is not in kKnownKeys, so
            // reportKey() then passes nothing on. A held key repeats SDL_KEYDOWN, and each repeat
            // deletes again.
            if (event.key.keysym.sym == SDLK_BACKSPACE && SDL_IsTextInputActive()) {
                if (WindowEventHandler* handler = handlerOf(event.key.windowID)) handler->onDeleteBackward();
            }
            reportKey(event.key.windowID, event.key.keysym.sym, true);
            break;
        case SDL_KEYUP:
            reportKey(event.key.windowID, event.key.keysym.sym, false);
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(sdlEvent);
            break;
        case SDL_QUIT:
            // SDL also sends SDL_QUIT by default when the last window closes, so closing that
            // window can call onCloseRequested twice.
            if (_appHandler) _appHandler->onCloseRequested();
            break;
        default:
            break;
    }
}

void SDLEventPump::handleWindowEvent(const void* sdlEvent) {
    const SDL_WindowEvent& w = static_cast<const SDL_Event*>(sdlEvent)->window;
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The release may go to another window or never come, so waiting for it could leave
            // the touch down for good.
            cancelTouches(w.windowID);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // Touches end before the application hears of the minimising; if the focus loss
            // already cancelled them, this does nothing.
            cancelTouches(w.windowID);
            if (_appHandler) _appHandler->onMinimised();
            break;
        case SDL_WINDOWEVENT_RESTORED:
            if (_appHandler) _appHandler->onRestored();
            break;
        // SDL sends this for changes by the program as well as by the user, so resizeWindow() is
        // reported too.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (WindowEventHandler* handler = handlerOf(w.windowID)) handler->onResized();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            if (WindowEventHandler* handler = handlerOf(w.windowID)) handler->onExposed();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            cancelTouches(w.windowID);
            if (_appHandler) _appHandler->onCloseRequested();
            break;
        default:
            break;
    }
}

}  // namespace ge
