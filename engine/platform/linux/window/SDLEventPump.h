#pragma once
// Reads SDL's event queue for the run loop and turns it into the calls of
// PlatformEvents.h (keys: only those EventKeyboard names). Mouse events that SDL makes up from touch-screen fingers
// are dropped, so a finger is never reported twice; a window that loses the
// focus cancels the touches that are down in it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/linux/window/PlatformEvents.h"
#include "platform/linux/app/RunLoop.h"

namespace ge {

class SDLEventPump : public RunLoopEventSource {
public:
    // Starts SDL's event queue; null (logged) when it cannot.
    static std::unique_ptr<SDLEventPump> create();
    ~SDLEventPump() override;

    // Not owned; null: application events are dropped.
    void setAppHandler(AppEventHandler* handler) { _appHandler = handler; }

    // The handler of a window's events, by SDL window id; not owned.
    static void addWindowHandler(uint32_t windowId, WindowEventHandler* handler);
    static void removeWindowHandler(uint32_t windowId);

    void waitAndHandle(int timeoutMs) override;
    void wake() override;

    // SDL's text input (the keyboard's text, input methods) on and off.
    static void startTextInput();
    static void stopTextInput();

    // Puts events into SDL's queue as the window system would (tests and
    // automation); they are handled in the run loop's next turn. Positions
    // in window points; fingers in fractions of the window.
    enum class WindowChange { FOCUS_LOST, MINIMISED, RESTORED, CLOSE };
    static void postMouseButton(uint32_t windowId, bool down, int x, int y, bool fromTouch = false);
    static void postMouseMotion(uint32_t windowId, int x, int y, bool fromTouch = false);
    static void postFinger(uint32_t windowId, TouchPhase phase, int64_t fingerId, float x, float y);
    static void postWindowChange(uint32_t windowId, WindowChange change);
    // Gives the window a new size in points, as the window manager would;
    // the size-changed event follows.
    static void resizeWindow(uint32_t windowId, int width, int height);
    static void postTextInput(uint32_t windowId, const std::string& text);
    // A key by its EventKeyboard code; codes without a key post nothing.
    static void postKey(uint32_t windowId, int keyCode, bool down);

private:
    SDLEventPump() = default;
    void handle(const void* sdlEvent);
    void handleWindowEvent(const void* sdlEvent);
    void report(uint32_t windowId, TouchPhase phase, intptr_t id, float x, float y);
    void cancelTouches(uint32_t windowId);

    struct ActiveTouch {
        uint32_t windowId;
        intptr_t id;
        float x;
        float y;
    };
    // Key: the mouse (device -1) or a finger (touch device, finger id).
    using TouchKey = std::pair<int64_t, int64_t>;

    AppEventHandler* _appHandler = nullptr;
    uint32_t _wakeEvent = 0;
    intptr_t _nextTouchId = 1;
    std::map<TouchKey, ActiveTouch> _touches;
};

}  // namespace ge
