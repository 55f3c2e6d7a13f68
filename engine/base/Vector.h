#pragma once
// A vector of pointers to reference-counted objects. Every element holds one
// reference: taken when it enters, given back when it leaves by any path
// (erase, clear, replace, pop, destruction). An element is always taken out
// of the vector before it is released, so a destructor that looks at the
// vector sees it consistent.
#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "base/Ref.h"

namespace ge {

template <class T>
class Vector {
    static_assert(std::is_pointer<T>::value, "ge::Vector holds pointers");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    explicit Vector(std::ptrdiff_t capacity) { reserve(capacity); }
    Vector(const Vector& other) : _data(other._data) { retainAll(); }
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Vector() {
        std::vector<T> removed;
        removed.swap(_data);
        for (T object : removed) object->release();
    }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            Vector copy(other);
            swapContents(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            Vector moved(std::move(other));
            swapContents(moved);
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    void reserve(std::ptrdiff_t n) {
        if (n > 0) _data.reserve(static_cast<size_t>(n));
    }
    std::ptrdiff_t capacity() const { return static_cast<std::ptrdiff_t>(_data.capacity()); }
    std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    // Index of the first occurrence, or -1.
    std::ptrdiff_t getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : it - _data.begin();
    }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    bool contains(T object) const { return find(object) != _data.end(); }

    T at(std::ptrdiff_t index) const { return _data.at(static_cast<size_t>(index)); }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }

    void pushBack(T object) {
        if (!acceptable(object, "pushBack")) return;
        _data.push_back(object);
        object->retain();
    }
    void pushBack(const Vector& other) {
        // Copied first: other may be this vector.
        std::vector<T> items(other._data);
        _data.reserve(_data.size() + items.size());
        for (T object : items) pushBack(object);
    }
    void insert(std::ptrdiff_t index, T object) {
        if (!acceptable(object, "insert")) return;
        _data.insert(_data.begin() + index, object);
        object->retain();
    }
    void replace(std::ptrdiff_t index, T object) {
        if (!acceptable(object, "replace")) return;
        object->retain();
        T old = _data[static_cast<size_t>(index)];
        _data[static_cast<size_t>(index)] = object;
        old->release();
    }
    void popBack() {
        T last = _data.back();
        _data.pop_back();
        last->release();
    }

    // removeAll false: the first occurrence, released once (nothing when
    // absent); true: every occurrence, released once per occurrence.
    void eraseObject(T object, bool removeAll = false) {
        if (removeAll) {
            auto it = std::remove(_data.begin(), _data.end(), object);
            auto removed = _data.end() - it;
            _data.erase(it, _data.end());
            for (; removed > 0; --removed) object->release();
        } else {
            auto it = std::find(_data.begin(), _data.end(), object);
            if (it != _data.end()) erase(it);
        }
    }

    // Removes the element, then releases it; returns the position of the next.
    iterator erase(const_iterator position) {
        T object = *position;
        std::ptrdiff_t index = position - _data.cbegin();
        _data.erase(position);
        object->release();
        return _data.begin() + index;
    }
    iterator erase(std::ptrdiff_t index) { return erase(_data.cbegin() + index); }
    iterator erase(const_iterator first, const_iterator last) {
        std::ptrdiff_t index = first - _data.cbegin();
        std::vector<T> removed(first, last);
        _data.erase(first, last);
        for (T object : removed) object->release();
        return _data.begin() + index;
    }

    // Empties the vector (keeping its capacity), then releases the former
    // elements in order.
    void clear() {
        if (_data.empty()) return;
        std::vector<T> removed(_data);
        _data.clear();
        for (T object : removed) object->release();
    }

private:
    static bool acceptable(T object, const char* operation) {
        if (object) return true;
        ge::log("ge::Vector::%s: null object ignored", operation);
        return false;
    }
    void retainAll() {
        for (T object : _data) object->retain();
    }
    void swapContents(Vector& other) { _data.swap(other._data); }

    std::vector<T> _data;
};

}  // namespace ge
