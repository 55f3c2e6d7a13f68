/*
 * Manages one malloc'ed buffer through copying, moving and adoption. Copies go through copy(), and
 * release() frees the buffer and restores the empty state.
 */
#include "base/Data.h"

#include "base/Log.h"

#include <cstdlib>
#include <cstring>

namespace ge {

const Data Data::Null;

// The members start out empty, so the release inside copy() has nothing to free.
Data::Data(const Data& other) { copy(other._bytes, other._size); }

Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size) {
    // Emptying the source leaves a single owner, so the buffer is not freed twice.
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data() { release(); }

Data& Data::operator=(const Data& other) {
    if (this != &other) copy(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    // Without this test, a self-move would free the buffer it is about to keep.
    if (this != &other) {
        release();
        _bytes = other._bytes;
        _size = other._size;
        other._bytes = nullptr;
        other._size = 0;
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, ssize_t size) {
    // Copy before freeing: the source may be this Data's own buffer.
    unsigned char* fresh = nullptr;
    if (bytes != nullptr && size > 0) {
        fresh = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        if (fresh == nullptr) log("Data: out of memory copying %zd bytes", size);
        else std::memcpy(fresh, bytes, static_cast<size_t>(size));
    }
    release();
    _bytes = fresh;
    // A failed allocation leaves the object empty; the old contents are gone too.
    _size = fresh != nullptr ? size : 0;
}

void Data::fastSet(unsigned char* bytes, ssize_t size) {
    if (bytes != _bytes) release();  // handing back the held buffer keeps it
    _bytes = bytes;
    _size = bytes != nullptr && size > 0 ? size : 0;
}

void Data::release() {
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

}  // namespace ge
