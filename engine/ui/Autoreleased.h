#pragma once
// The end of a create function: the freshly made object, autoreleased, when
// its initialiser succeeded; otherwise it is deleted and null returned.
namespace ge::ui {

template <class T>
T* autoreleasedOrNull(T* object, bool initialised) {
    if (!initialised) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace ge::ui
