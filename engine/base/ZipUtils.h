#pragma once
// In-memory decompression: gzip and zlib streams of unknown inflated size, and
// the engine's compressed texture container ("GEZ!" plain, "GEZp" enciphered):
// a 16-byte big-endian header (signature, compression type, version,
// reserved, uncompressed length) in front of a zlib stream.
#include <sys/types.h>

#include <cstdint>

namespace ge {

class ZipUtils {
public:
    // At least 2 bytes beginning 0x1F 0x8B.
    static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);
    // At least 16 bytes beginning "GEZ!" or "GEZp".
    static bool isGEZBuffer(const unsigned char* buffer, ssize_t length);

    // Inflates a zlib or gzip stream, starting with a 256 KB buffer.
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);
    // Inflates a zlib or gzip stream into a buffer that starts at
    // `outLengthHint` bytes and doubles as needed. Returns the inflated length
    // with *out a malloc'ed buffer the caller frees; 0 with *out null on
    // failure (damaged or cut-off stream, no memory).
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint);
    // Inflates as inflateMemory does, but fails (0, *out null) as soon as the
    // inflated data would pass maxLength bytes, before allocating for more.
    static ssize_t inflateMemoryWithLimit(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                          ssize_t maxLength);

    // Reads a compressed texture container. Returns the uncompressed length
    // with *out a malloc'ed buffer the caller frees; -1 with *out null on
    // failure. The caller's buffer is never modified.
    static ssize_t inflateGEZBuffer(const unsigned char* buffer, ssize_t bufferLength, unsigned char** out);
    // The uncompressed length a container's header declares (deciphered for
    // the enciphered kind), without inflating; 0 when the buffer is no
    // container of a kind inflateGEZBuffer reads.
    static size_t getGEZUncompressedLength(const unsigned char* buffer, ssize_t bufferLength);

    // Sets the key of the enciphered containers. Changing any word makes the
    // next enciphered container rebuild the key stream.
    static void setEncryptionKey(uint32_t k1, uint32_t k2, uint32_t k3, uint32_t k4);
};

}  // namespace ge
