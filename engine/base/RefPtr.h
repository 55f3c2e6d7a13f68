#pragma once
// A holder of one reference to a reference-counted object: retains what it is
// given, releases it on reset and destruction; moves hand the reference over.
#include <cstddef>
#include <utility>

#include "base/Ref.h"

namespace ge {

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : _ptr(object) { retainPtr(); }
    RefPtr(const RefPtr& other) : _ptr(other._ptr) { retainPtr(); }
    RefPtr(RefPtr&& other) noexcept : _ptr(other._ptr) { other._ptr = nullptr; }
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other) {
        reset(other._ptr);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = _ptr;
            _ptr = other._ptr;
            other._ptr = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    // Holds object instead: the new reference is taken before the old one is
    // given up, so resetting to the object already held is safe.
    void reset(T* object = nullptr) {
        if (object) object->retain();
        T* old = _ptr;
        _ptr = object;
        if (old) old->release();
    }

    T* get() const { return _ptr; }
    T* operator->() const { return _ptr; }
    T& operator*() const { return *_ptr; }
    explicit operator bool() const { return _ptr != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a._ptr == b._ptr; }
    friend bool operator!=(const RefPtr& a, const RefPtr& b) { return a._ptr != b._ptr; }
    friend bool operator==(const RefPtr& a, const T* b) { return a._ptr == b; }
    friend bool operator!=(const RefPtr& a, const T* b) { return a._ptr != b; }

private:
    void retainPtr() {
        if (_ptr) _ptr->retain();
    }

    T* _ptr = nullptr;
};

}  // namespace ge
