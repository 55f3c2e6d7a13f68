#pragma once
// What the Linux layer reports from the window system, without SDL types:
// touches (a mouse press-drag-release is one touch, each finger of a touch
// screen another), keys, text input, and the window's life cycle.
#include <cstdint>
#include <string>
#include <vector>

namespace ge {

enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

struct PlatformTouch {
    intptr_t id;  // stable from the touch's beginning to its end
    float x;      // points of the window, origin top-left
    float y;
};

// The events of one window.
class WindowEventHandler {
public:
    virtual ~WindowEventHandler() = default;
    virtual void onTouches(TouchPhase phase, const std::vector<PlatformTouch>& touches) = 0;
    // Committed text, UTF-8.
    virtual void onTextInput(const std::string& text) = 0;
    // The text an input method is composing; empty when it was dropped.
    virtual void onTextEditing(const std::string& text) = 0;
    virtual void onDeleteBackward() = 0;
    virtual void onResized() = 0;
    // The window system lost what the window showed (uncovered, mapped
    // again): the next frame is shown whole.
    virtual void onExposed() {}
    // A key of EventKeyboard's list pressed (also each repeat while held)
    // or released.
    virtual void onKey(int keyCode, bool pressed) {
        (void)keyCode;
        (void)pressed;
    }
};

// The events of the application as a whole.
class AppEventHandler {
public:
    virtual ~AppEventHandler() = default;
    virtual void onMinimised() = 0;
    virtual void onRestored() = 0;
    // The window was closed or the session asked the program to quit.
    virtual void onCloseRequested() = 0;
};

}  // namespace ge
