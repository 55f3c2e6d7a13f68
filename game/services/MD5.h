#pragma once
// The MD5 message digest (RFC 1321). The picture cache names its files with
// it; it is no protection against anyone.
#include <cstddef>
#include <cstdint>
#include <string>

class MD5 {
public:
    MD5();
    // Adds bytes to the message.
    void update(const void* bytes, size_t length);
    // Ends the message and gives the 16 bytes of the digest; the object then
    // starts a new message.
    void finish(uint8_t digest[16]);

private:
    void transform(const uint8_t block[64]);
    void restart();

    uint32_t _state[4];
    uint64_t _length = 0;  // bytes so far
    uint8_t _buffer[64];
};

// The digest of the string's bytes as 32 lower-case hexadecimal digits.
std::string md5(const std::string& text);
