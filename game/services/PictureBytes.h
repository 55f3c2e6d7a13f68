#pragma once
// What a downloaded picture is, read from its first bytes alone: PNG, JPEG
// or WebP, and its width and height, so that a picture can be refused before
// it is decoded.
#include <cstddef>

struct PictureBytes {
    enum class Kind { NONE, PNG, JPEG, WEBP };

    Kind kind = Kind::NONE;
    int width = 0;
    int height = 0;

    // Kind NONE when the bytes are none of the three or their size cannot be
    // read.
    static PictureBytes inspect(const unsigned char* bytes, size_t length);
};
