#pragma once
// Writes the engine's compressed texture container: a 16-byte big-endian
// header ("GEZ!" or "GEZp", compression type 0, version, 4 reserved bytes,
// uncompressed length) and a zlib stream. In the enciphered variant the
// region from offset 12 on is XORed, as little-endian words, with a key
// stream: its first 512 words, then every 64th word.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ge {

struct GEZKey {
    uint32_t words[4] = {0, 0, 0, 0};
};

class GEZWriter {
public:
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kCipheredOffset = 12;
    static constexpr size_t kKeyStreamWords = 1024;
    static constexpr uint16_t kPlainVersion = 2;

    // A plain container of `data`; false (and `out` empty) when the data is
    // empty, larger than 4 GiB - 1 or could not be compressed.
    static bool writePlain(const unsigned char* data, size_t size, std::vector<unsigned char>& out);
    // An enciphered container of `data` under `key`; fails like writePlain.
    static bool writeEnciphered(const unsigned char* data, size_t size, const GEZKey& key,
                                std::vector<unsigned char>& out);

    // XXTEA (corrected Block TEA) encryption of n >= 2 words in place.
    static void xxteaEncrypt(uint32_t* words, size_t n, const GEZKey& key);
    // The key stream: the XXTEA encryption of 1024 zero words under `key`.
    static std::vector<uint32_t> keyStream(const GEZKey& key);

    // Parses four hex words separated by commas ("0x" prefixes allowed).
    static bool parseKey(const std::string& text, GEZKey& key);
};

}  // namespace ge
