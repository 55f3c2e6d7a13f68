#include "ui/FocusNavigationController.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"

namespace ge::ui {

Widget::FocusNavigationController::~FocusNavigationController() { removeKeyboardListener(); }

void Widget::FocusNavigationController::setKeyboardListener(EventListenerKeyboard* listener) {
    if (listener == _keyboardListener) return;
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

}  // namespace ge::ui
