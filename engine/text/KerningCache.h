#pragma once
// The kerning of character pairs as a font answered it, kept for the next
// time: finding a pair again costs a probe of a small open-addressed table
// instead of two character-map lookups and a search of the font's kerning
// table. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ge {

class KerningCache {
public:
    // Sets `kerning` and answers true when the pair is held.
    bool find(char16_t first, char16_t second, int& kerning) const {
        if (_keys.empty()) return false;
        const uint32_t key = keyOf(first, second);
        for (std::size_t i = slotOf(key);; i = (i + 1) & (_keys.size() - 1)) {
            if (_keys[i] == key) {
                kerning = _values[i];
                return true;
            }
            if (_keys[i] == kEmpty) return false;
        }
    }
    void insert(char16_t first, char16_t second, int kerning);
    std::size_t size() const { return _count; }

private:
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // the pair U+FFFF U+FFFF is never held
    // Past this many pairs the table starts afresh rather than grow on.
    static constexpr std::size_t kMaxPairs = 1u << 16;

    static uint32_t keyOf(char16_t first, char16_t second) {
        return (static_cast<uint32_t>(first) << 16) | static_cast<uint32_t>(second);
    }
    std::size_t slotOf(uint32_t key) const { return (key * 0x9E3779B1u) >> _shift; }
    void rebuild(std::size_t capacity);

    std::vector<uint32_t> _keys;
    std::vector<int32_t> _values;
    std::size_t _count = 0;
    unsigned _shift = 32;
};

}  // namespace ge
