#pragma once
// The hub through which the surface view hands typed text and keyboard
// notifications to the input-method delegates (text-field nodes). The
// delegate that has the input method gets the text; every delegate gets
// the keyboard notifications, in the order they were added.
#include <cstddef>
#include <vector>

#include "math/Geometry.h"

namespace ge {

// The keyboard's frames before and after it moves, in design points, and
// the duration of the move in seconds.
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

class IMEDelegate {
public:
    virtual ~IMEDelegate() = default;
    virtual void insertText(const char* text, size_t len) = 0;
    virtual void deleteBackward() = 0;
    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) { (void)info; }
};

class IMEDispatcher {
public:
    // Made on first use; lives until the process ends.
    static IMEDispatcher* sharedDispatcher();

    // Delegates are not owned. Adding one twice does nothing; removing the
    // one that has the input method takes it away.
    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    // Gives the input method to a delegate of the list; false otherwise.
    bool attachDelegateWithIME(IMEDelegate* delegate);
    IMEDelegate* getCurrentDelegate() const { return _current; }

    // To the current delegate, when the text is not empty and one exists.
    void dispatchInsertText(const char* text, size_t len);
    void dispatchDeleteBackward();

    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

private:
    IMEDispatcher() = default;
    template <class Call>
    void toEveryDelegate(Call call);

    std::vector<IMEDelegate*> _delegates;
    IMEDelegate* _current = nullptr;
};

}  // namespace ge
