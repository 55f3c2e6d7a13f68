/*
 * Keeps a counted array of object pointers in C-allocated memory, holding one reference for each
 * non-null element. create and destroy bracket its life; append grows it through doubleCapacity,
 * and ensureExtraCapacity does so ahead of time. Null elements are allowed, so every retain and
 * release is guarded.
 */
#include "base/ObjectArray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "base/Ref.h"

namespace ge {

namespace {
constexpr std::ptrdiff_t kDefaultCapacity = 7;
// The largest count whose size in bytes still fits ptrdiff_t, so the multiplications by
// sizeof(Ref*) cannot overflow.
constexpr std::ptrdiff_t kMaxCapacity = PTRDIFF_MAX / static_cast<std::ptrdiff_t>(sizeof(Ref*));
}  // namespace

ObjectArray* ObjectArray::create(std::ptrdiff_t capacity) {
    if (capacity < 0 || capacity > kMaxCapacity) {
        ge::log("ObjectArray::create: invalid capacity %td", capacity);
        return nullptr;
    }
    if (capacity == 0) {
        capacity = kDefaultCapacity;
    }
    auto* array = new (std::nothrow) ObjectArray();
    if (!array) {
        ge::log("ObjectArray::create: out of memory");
        return nullptr;
    }
    array->num = 0;
    array->max = capacity;
    array->arr = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    if (!array->arr) {
        ge::log("ObjectArray::create: out of memory for %td objects", capacity);
        delete array;
        return nullptr;
    }
    return array;
}

void ObjectArray::destroy(ObjectArray** array) {
    if (!array || !*array) {
        return;
    }
    (*array)->removeAll();
    std::free((*array)->arr);
    delete *array;
    *array = nullptr;
}

void ObjectArray::removeAll() {
    while (num > 0) {
        // The slot is emptied before the release, since that may run a destructor that reaches
        // this array again. num is read afresh on each turn.
        --num;
        Ref* object = arr[num];
        arr[num] = nullptr;
        if (object) {
            object->release();
        }
    }
}

bool ObjectArray::doubleCapacity() {
    if (max > kMaxCapacity / 2) {
        ge::log("ObjectArray::doubleCapacity: capacity %td cannot double", max);
        return false;
    }
    std::ptrdiff_t newMax = max > 0 ? max * 2 : kDefaultCapacity;
    // The result goes into its own variable because a failed realloc returns null and leaves the
    // old block valid; arr must still point to it. The added slots are not zeroed.
    auto* grown = static_cast<Ref**>(std::realloc(arr, static_cast<size_t>(newMax) * sizeof(Ref*)));
    if (!grown) {
        ge::log("ObjectArray::doubleCapacity: out of memory for %td objects", newMax);
        return false;
    }
    arr = grown;
    max = newMax;
    return true;
}

bool ObjectArray::ensureExtraCapacity(std::ptrdiff_t extra) {
    // Compared by subtraction, so that num + extra cannot overflow in the loop. With num 5, max 7
    // and extra 12, the capacity goes 7, 14, 28 to hold 17.
    if (extra < 0 || extra > kMaxCapacity - num) {
        ge::log("ObjectArray::ensureExtraCapacity: cannot make room for %td more", extra);
        return false;
    }
    while (max < num + extra) {
        if (!doubleCapacity()) {
            return false;
        }
    }
    return true;
}

bool ObjectArray::append(Ref* object) {
    // Room is made before the retain, so a failure leaves the object's count alone.
    if (num >= max && !doubleCapacity()) {
        return false;
    }
    if (object) {
        object->retain();
    }
    arr[num++] = object;
    return true;
}

std::ptrdiff_t ObjectArray::indexOf(const Ref* object) const {
    for (std::ptrdiff_t i = 0; i < num; ++i) {
        if (arr[i] == object) {
            return i;
        }
    }
    return -1;
}

void ObjectArray::removeAt(std::ptrdiff_t index, bool releaseObject) {
    if (index < 0 || index >= num) {
        ge::log("ObjectArray::removeAt: index %td out of range 0..%td", index, num);
        return;
    }
    Ref* object = arr[index];
    --num;
    // With 5 elements and index 1, num is now 4 and the 3 pointers from slots 2 to 4 move to 1 to
    // 3; slot 4 is then cleared.
    std::memmove(&arr[index], &arr[index + 1], static_cast<size_t>(num - index) * sizeof(Ref*));
    arr[num] = nullptr;
    if (releaseObject && object) {
        object->release();
    }
}

}  // namespace ge
