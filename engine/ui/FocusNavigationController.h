#pragma once
// Follows the focused widget for keyboard navigation and owns the keyboard
// listener that drives it: while navigation is on, each press of an arrow key
// asks the focused widget for the next one in that direction (the search
// moves focus itself). The listener leaves the director's event dispatcher
// with the controller.
#include "base/EventKeyboard.h"
#include "ui/Widget.h"

namespace ge {
class EventListenerKeyboard;
}

namespace ge::ui {

class Widget::FocusNavigationController {
public:
    FocusNavigationController() = default;
    ~FocusNavigationController();
    FocusNavigationController(const FocusNavigationController&) = delete;
    FocusNavigationController& operator=(const FocusNavigationController&) = delete;

    // The widget that has focus; not retained.
    void setFirstFocusedWidget(Widget* widget) { _firstFocusedWidget = widget; }
    Widget* getFirstFocusedWidget() const { return _firstFocusedWidget; }

    // On: a keyboard listener of its own hears the arrow keys (fixed
    // priority 1 on the director's dispatcher). Off: it is removed.
    void enableFocusNavigation(bool enable);

    // Retained; registered by whoever drives the navigation.
    void setKeyboardListener(EventListenerKeyboard* listener);
    EventListenerKeyboard* getKeyboardListener() const { return _keyboardListener; }

private:
    void removeKeyboardListener();
    void onKeyPressed(EventKeyboard::KeyCode keyCode);

    EventListenerKeyboard* _keyboardListener = nullptr;
    Widget* _firstFocusedWidget = nullptr;
};

}  // namespace ge::ui
