#pragma once
// A plain growable array of retained object pointers, kept per target by the
// scheduler and the action manager. Capacity only grows, by doubling; callers
// make room (ensureExtraCapacity) before they append.
#include <cstddef>

namespace ge {

class Ref;

struct ObjectArray {
    std::ptrdiff_t num;  // number of elements
    std::ptrdiff_t max;  // capacity
    Ref** arr;           // max pointers, zero-filled when made

    // A new empty array with room for capacity objects (7 when capacity is 0);
    // null when memory runs out.
    static ObjectArray* create(std::ptrdiff_t capacity);
    // Releases the elements, frees the array and sets *array to null; nothing
    // for a null array.
    static void destroy(ObjectArray** array);

    // Releases the elements from the last to the first; each is taken out of
    // the array (num decremented) before it is released.
    void removeAll();
    // Doubles the capacity; false (array unchanged) when memory runs out.
    bool doubleCapacity();
    // Doubles the capacity until it holds num + extra; false when memory runs out.
    bool ensureExtraCapacity(std::ptrdiff_t extra);
    // Retains object and stores it at the end. Grows the array when the caller
    // did not make room; false (nothing retained) when memory runs out.
    bool append(Ref* object);
    // The first index that holds exactly object, or -1.
    std::ptrdiff_t indexOf(const Ref* object) const;
    bool contains(const Ref* object) const { return indexOf(object) != -1; }
    // Takes the element out (closing the gap), then releases it when
    // releaseObject is set and it is not null.
    void removeAt(std::ptrdiff_t index, bool releaseObject);
};

}  // namespace ge
