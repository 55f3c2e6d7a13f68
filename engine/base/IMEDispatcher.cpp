/*
 * Routes typed text to one delegate and keyboard notifications to the whole list. A delegate must
 * be in _delegates before attachDelegateWithIME can make it _current, and removeDelegate clears it
 * from both, so _current is either null or a member of the list. The pointers are raw, so a
 * delegate has to be removed before it is destroyed.
 */
#include "base/IMEDispatcher.h"

#include <algorithm>

namespace ge {

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    static IMEDispatcher dispatcher;
    return &dispatcher;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (!delegate || std::find(_delegates.begin(), _delegates.end(), delegate) != _delegates.end()) return;
    _delegates.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    _delegates.erase(std::remove(_delegates.begin(), _delegates.end(), delegate), _delegates.end());
    if (_current == delegate) _current = nullptr;
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (std::find(_delegates.begin(), _delegates.end(), delegate) == _delegates.end()) return false;
    _current = delegate;
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t len) {
    if (text && len > 0 && _current) _current->insertText(text, len);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (_current) _current->deleteBackward();
}

template <class Call>
void IMEDispatcher::toEveryDelegate(Call call) {
    // A delegate may remove itself while it is called.
    const std::vector<IMEDelegate*> delegates = _delegates;
    for (IMEDelegate* delegate : delegates) {
        // The loop walks the copy because a change to _delegates during a call could invalidate
        // its iterators. The look-up in the live list skips a delegate that an earlier call
        // removed and perhaps deleted. One added meanwhile is not in the copy and waits for the
        // next notification.
        if (std::find(_delegates.begin(), _delegates.end(), delegate) != _delegates.end()) call(delegate);
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    toEveryDelegate([&info](IMEDelegate* d) { d->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    toEveryDelegate([&info](IMEDelegate* d) { d->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    toEveryDelegate([&info](IMEDelegate* d) { d->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    toEveryDelegate([&info](IMEDelegate* d) { d->keyboardDidHide(info); });
}

}  // namespace ge
