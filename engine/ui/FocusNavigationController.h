#pragma once
// Follows the focused widget for keyboard navigation and owns the keyboard
// listener that drives it; the listener leaves the director's event
// dispatcher with the controller.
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

    // Retained; registered by whoever drives the navigation.
    void setKeyboardListener(EventListenerKeyboard* listener);
    EventListenerKeyboard* getKeyboardListener() const { return _keyboardListener; }

private:
    void removeKeyboardListener();

    EventListenerKeyboard* _keyboardListener = nullptr;
    Widget* _firstFocusedWidget = nullptr;
};

}  // namespace ge::ui
