#pragma once
// An owned byte buffer: the result of whole-file reads and of text rendering.
// It holds either nothing (null pointer, size 0) or one malloc'ed buffer of
// exactly `size` bytes, which it frees.
#include <sys/types.h>

namespace ge {

class Data {
public:
    // An empty buffer; the file layer hands out copies of it for empty names.
    static const Data Null;

    constexpr Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    // Frees the held buffer, then copies `size` bytes; a size below 1 (or null
    // bytes) leaves the buffer empty.
    void copy(const unsigned char* bytes, ssize_t size);

    // Takes ownership of a malloc'ed buffer without copying it. A buffer held
    // before is freed first; a negative size counts as 0.
    void fastSet(unsigned char* bytes, ssize_t size);

    // True when there is no pointer or the size is 0.
    bool isNull() const { return _bytes == nullptr || _size == 0; }

    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }

private:
    void release();

    unsigned char* _bytes = nullptr;
    ssize_t _size = 0;
};

}  // namespace ge
