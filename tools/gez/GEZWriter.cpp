/*
 * Packs bytes into a zlib container with a 16-byte header, and can encipher part of the result.
 * Both public writers go through build(), which compresses the data and fills in the header. The
 * enciphered writer then derives a key stream from the key and XORs selected words of the finished
 * container in place. Compression therefore has to come first, since the cipher also covers the
 * length field at the end of the header.
 */
#include "gez/GEZWriter.h"

#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ge {

namespace {

void putBE16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

void putBE32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Works in a local buffer and swaps it into out only at the end, so a failure leaves out empty.
bool build(const unsigned char* data, size_t size, char kind, uint16_t version,
           std::vector<unsigned char>& out) {
    out.clear();
    // The upper limit comes from the header, which stores the length in 32 bits.
    if (!data || size == 0 || size > UINT32_MAX) return false;
    // bound starts as the worst-case size, and compress2 replaces it with the size really used;
    // the later resize trims the buffer to that.
    uLongf bound = compressBound(static_cast<uLong>(size));
    std::vector<unsigned char> container(GEZWriter::kHeaderSize + bound);
    if (compress2(container.data() + GEZWriter::kHeaderSize, &bound, data, static_cast<uLong>(size),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    container.resize(GEZWriter::kHeaderSize + bound);
    unsigned char* h = container.data();
    h[0] = 'G';
    h[1] = 'E';
    h[2] = 'Z';
    h[3] = static_cast<unsigned char>(kind);
    putBE16(h + 4, 0);  // zlib
    putBE16(h + 6, version);
    putBE32(h + 8, 0);  // reserved
    putBE32(h + 12, static_cast<uint32_t>(size));
    out.swap(container);
    return true;
}

// Index of each enciphered word of a region of `regionWords` words: the
// first 512, then every 64th.
std::vector<size_t> encipheredWords(size_t regionWords) {
    std::vector<size_t> words;
    for (size_t w = 0; w < regionWords && w < 512; ++w) words.push_back(w);
    // A region of 600 words gives 0 to 511, then 512 and 576: 514 words.
    for (size_t w = 512; w < regionWords; w += 64) words.push_back(w);
    return words;
}

}  // namespace

bool GEZWriter::writePlain(const unsigned char* data, size_t size, std::vector<unsigned char>& out) {
    return build(data, size, '!', kPlainVersion, out);
}

bool GEZWriter::writeEnciphered(const unsigned char* data, size_t size, const GEZKey& key,
                                std::vector<unsigned char>& out) {
    if (!build(data, size, 'p', 0, out)) return false;
    const std::vector<uint32_t> stream = keyStream(key);
    unsigned char* region = out.data() + kCipheredOffset;
    // Rounds down, so one to three bytes at the end may stay unenciphered.
    const size_t regionWords = (out.size() - kCipheredOffset) / 4;
    size_t s = 0;
    for (size_t w : encipheredWords(regionWords)) {
        unsigned char* p = region + 4 * w;
        const uint32_t k = stream[s];
        for (int b = 0; b < 4; ++b) p[b] ^= static_cast<unsigned char>(k >> (8 * b));  // little-endian
        // The stream advances once per enciphered word, not by position: word 576 uses
        // stream[513]. After 1024 words it starts again.
        s = (s + 1) % kKeyStreamWords;
    }
    return true;
}

void GEZWriter::xxteaEncrypt(uint32_t* v, size_t n, const GEZKey& key) {
    const uint32_t delta = 0x9E3779B9;
    // Fewer words get more rounds: 6 for the 1024-word key stream, 32 for two words.
    size_t rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    for (; rounds > 0; --rounds) {
        sum += delta;
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < n; ++p) {
            // The words form a ring, so the last one mixes with v[0], which this round has already
            // changed.
            const uint32_t y = v[p + 1 == n ? 0 : p + 1];
            const uint32_t k = key.words[(p & 3) ^ e];
            v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k ^ z));
            z = v[p];
        }
    }
}

std::vector<uint32_t> GEZWriter::keyStream(const GEZKey& key) {
    std::vector<uint32_t> stream(kKeyStreamWords, 0);
    xxteaEncrypt(stream.data(), stream.size(), key);
    return stream;
}

// Parses into a local key, so a failure leaves the caller's key untouched.
bool GEZWriter::parseKey(const std::string& text, GEZKey& key) {
    GEZKey parsed;
    const char* p = text.c_str();
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && *p++ != ',') return false;
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
        // strtoull would accept leading spaces or a sign; this check refuses them, and empty words
        // too.
        if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
        char* end = nullptr;
        // strtoull sets errno on overflow but does not clear it on success.
        errno = 0;
        const unsigned long long v = std::strtoull(p, &end, 16);
        if (errno != 0 || v > UINT32_MAX) return false;
        parsed.words[i] = static_cast<uint32_t>(v);
        p = end;
    }
    if (*p != '\0') return false;
    key = parsed;
    return true;
}

}  // namespace ge
