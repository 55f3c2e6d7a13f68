/*
 * Fills and grows the table of kerning pairs by linear probing; the capacity is a power of two, so
 * a mask wraps the index.
 */
#include "text/KerningCache.h"

namespace ge {

void KerningCache::insert(char16_t first, char16_t second, int kerning) {
    const uint32_t key = keyOf(first, second);
    if (key == kEmpty) return;
    // Starting over bounds the memory: the table does not grow past 131072 slots.
    if (_count >= kMaxPairs) rebuild(0);
    // At most half full, so that a probe ends soon.
    if ((_count + 1) * 2 > _keys.size()) rebuild(_keys.empty() ? 256 : _keys.size() * 2);
    std::size_t i = slotOf(key);
    while (_keys[i] != kEmpty && _keys[i] != key) i = (i + 1) & (_keys.size() - 1);
    // A pair already held is overwritten and not counted twice.
    if (_keys[i] == kEmpty) ++_count;
    _keys[i] = key;
    _values[i] = kerning;
}

// Capacity 0 forgets every pair.
void KerningCache::rebuild(std::size_t capacity) {
    std::vector<uint32_t> keys = std::move(_keys);
    std::vector<int32_t> values = std::move(_values);
    _keys.clear();
    _values.clear();
    _count = 0;
    _shift = 32;
    if (capacity == 0) return;
    _keys.assign(capacity, kEmpty);
    _values.assign(capacity, 0);
    // Keeps the top bits of the hash: a capacity of 256 takes 8 steps and leaves a shift of 24.
    for (std::size_t bits = capacity; bits > 1; bits >>= 1) --_shift;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == kEmpty) continue;
        std::size_t slot = slotOf(keys[i]);
        while (_keys[slot] != kEmpty) slot = (slot + 1) & (_keys.size() - 1);
        _keys[slot] = keys[i];
        _values[slot] = values[i];
        ++_count;
    }
}

}  // namespace ge
