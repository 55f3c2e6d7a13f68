#pragma once
// A hash map from keys to pointers to reference-counted objects. Every value
// holds one reference: taken on insertion, given back when it leaves by any
// path (erase, clear, replacement under the same key, destruction). A value
// is always taken out of the map before it is released.
#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "base/Ref.h"

namespace ge {

template <class K, class V>
class Map {
    static_assert(std::is_pointer<V>::value, "ge::Map holds pointers");

public:
    using iterator = typename std::unordered_map<K, V>::iterator;
    using const_iterator = typename std::unordered_map<K, V>::const_iterator;

    Map() = default;
    explicit Map(std::ptrdiff_t capacity) { reserve(capacity); }
    Map(const Map& other) : _data(other._data) { retainAll(); }
    Map(Map&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Map() {
        std::unordered_map<K, V> removed;
        removed.swap(_data);
        for (auto& entry : removed) entry.second->release();
    }

    Map& operator=(const Map& other) {
        if (this != &other) {
            Map copy(other);
            _data.swap(copy._data);
        }
        return *this;
    }
    Map& operator=(Map&& other) noexcept {
        if (this != &other) {
            Map moved(std::move(other));
            _data.swap(moved._data);
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }

    void reserve(std::ptrdiff_t n) {
        if (n > 0) _data.reserve(static_cast<size_t>(n));
    }
    std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    std::vector<K> keys() const {
        std::vector<K> result;
        result.reserve(_data.size());
        for (const auto& entry : _data) result.push_back(entry.first);
        return result;
    }
    // Every key under which object is stored.
    std::vector<K> keys(V object) const {
        std::vector<K> result;
        for (const auto& entry : _data) {
            if (entry.second == object) result.push_back(entry.first);
        }
        return result;
    }

    // The object under key, or null; no reference change.
    V at(const K& key) const {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    iterator find(const K& key) { return _data.find(key); }
    const_iterator find(const K& key) const { return _data.find(key); }

    // Stores object under key, releasing what the key held before. The new
    // reference is taken first, so re-inserting the stored object is safe.
    void insert(const K& key, V object) {
        if (!object) {
            ge::log("ge::Map::insert: null object ignored");
            return;
        }
        object->retain();
        erase(key);
        _data.emplace(key, object);
    }

    // Removes the pair, then releases its object; returns whether one was removed.
    bool erase(const K& key) {
        auto it = _data.find(key);
        if (it == _data.end()) return false;
        erase(it);
        return true;
    }
    iterator erase(const_iterator position) {
        V object = position->second;
        iterator next = _data.erase(position);
        object->release();
        return next;
    }
    void erase(const std::vector<K>& keys) {
        for (const K& key : keys) erase(key);
    }

    // Empties the map, then releases the former values.
    void clear() {
        if (_data.empty()) return;
        std::vector<V> removed;
        removed.reserve(_data.size());
        for (const auto& entry : _data) removed.push_back(entry.second);
        _data.clear();
        for (V object : removed) object->release();
    }

private:
    void retainAll() {
        for (auto& entry : _data) entry.second->retain();
    }

    std::unordered_map<K, V> _data;
};

}  // namespace ge
