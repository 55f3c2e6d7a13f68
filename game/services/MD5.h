#pragma once
// The MD5 message digest (RFC 1321), computed by GLib's checksum. The picture
// cache names its files with it; it is no protection against anyone.
#include <cstddef>
#include <cstdint>
#include <string>

typedef struct _GChecksum GChecksum;

class MD5 {
public:
    MD5();
    ~MD5();
    MD5(const MD5&) = delete;
    MD5& operator=(const MD5&) = delete;

    // Adds bytes to the message.
    void update(const void* bytes, size_t length);
    // Ends the message and gives the 16 bytes of the digest; the object then
    // starts a new message.
    void finish(uint8_t digest[16]);

private:
    GChecksum* _checksum;
};

// The digest of the string's bytes as 32 lower-case hexadecimal digits.
std::string md5(const std::string& text);
