/*
 * Turns arrow key presses into focus moves. Enabling creates one keyboard listener, keeps a
 * reference to it and registers it; a press is mapped to a direction and handed to the focused
 * widget, whose search does the rest. Disabling and destruction share one removal path, which also
 * drops a listener supplied from outside.
 */
#include "ui/FocusNavigationController.h"

#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"

namespace ge::ui {

Widget::FocusNavigationController::~FocusNavigationController() { removeKeyboardListener(); }

void Widget::FocusNavigationController::setKeyboardListener(EventListenerKeyboard* listener) {
    if (listener == _keyboardListener) return;
    // Retained before the old listener goes, so the new one survives even if the old one held its
    // last reference.
    if (listener) listener->retain();
    removeKeyboardListener();
    _keyboardListener = listener;
}

void Widget::FocusNavigationController::removeKeyboardListener() {
    if (!_keyboardListener) return;
    Director::getInstance()->getEventDispatcher()->removeEventListener(_keyboardListener);
    _keyboardListener->release();
    _keyboardListener = nullptr;
}

void Widget::FocusNavigationController::enableFocusNavigation(bool enable) {
    if (!enable) {
        removeKeyboardListener();
        return;
    }
    // A listener already held, even one set from outside, makes enabling do nothing, so no second
    // one is registered.
    if (_keyboardListener) return;
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [this](EventKeyboard::KeyCode keyCode, Event*) { onKeyPressed(keyCode); };
    setKeyboardListener(listener);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
}

void Widget::FocusNavigationController::onKeyPressed(EventKeyboard::KeyCode keyCode) {
    FocusDirection direction;
    switch (keyCode) {
        case EventKeyboard::KEY_LEFT_ARROW:
            direction = FocusDirection::LEFT;
            break;
        case EventKeyboard::KEY_RIGHT_ARROW:
            direction = FocusDirection::RIGHT;
            break;
        case EventKeyboard::KEY_UP_ARROW:
            direction = FocusDirection::UP;
            break;
        case EventKeyboard::KEY_DOWN_ARROW:
            direction = FocusDirection::DOWN;
            break;
        default:
            return;
    }
    if (_firstFocusedWidget) _firstFocusedWidget->findNextFocusedWidget(direction, _firstFocusedWidget);
}

}  // namespace ge::ui
