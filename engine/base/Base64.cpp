/*
 * Converts between raw bytes and Base64 text. Both directions share kAlphabet: encoding indexes it
 * by 6-bit value, and decoding uses a reverse table built from it. base64Decode allocates a
 * worst-case buffer, lets decode fill it and frees it on failure. base64Encode computes the exact
 * text length first, then writes groups of three bytes as four characters.
 */
#include "base/Base64.h"

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace ge {

namespace {

// The position of a character is its 6-bit value, so the order must not change.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of each byte, or -1 for bytes outside the alphabet.
struct DecodeTable {
    signed char value[256];
    DecodeTable() {
        for (int i = 0; i < 256; ++i) value[i] = -1;
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    }
};

// Decodes into `out`; returns false when the input ends in a lone character
// before its padding.
bool decode(const unsigned char* in, unsigned int inLength, unsigned char* out, size_t* outLength) {
    // Built on the first call and shared by later ones.
    static const DecodeTable table;
    unsigned long bits = 0;
    int pending = 0;
    size_t written = 0;
    for (unsigned int i = 0; i < inLength; ++i) {
        const unsigned char c = in[i];
        if (c == '=') {
            switch (pending) {
                case 1:
                    std::fputs("base64Decode: encoding incomplete: at least 2 bits missing\n", stderr);
                    return false;
                case 2:
                    // Two characters hold 12 bits, already shifted left by 6 more, so the byte
                    // sits 10 bits up. "TQ==" gives 19 and 16, bits is 78848, and 78848 >> 10 is
                    // 77, "M".
                    out[written++] = static_cast<unsigned char>(bits >> 10);
                    break;
                case 3:
                    // Three characters plus the shift fill 24 bits; the top 16 are the two bytes.
                    out[written++] = static_cast<unsigned char>(bits >> 16);
                    out[written++] = static_cast<unsigned char>(bits >> 8);
                    break;
                default:
                    break;
            }
            break;
        }
        const int value = table.value[c];
        // A skipped byte leaves bits and pending alone, so line breaks may fall inside a group.
        if (value < 0) continue;
        bits |= static_cast<unsigned long>(value);
        if (++pending == 4) {
            out[written++] = static_cast<unsigned char>(bits >> 16);
            out[written++] = static_cast<unsigned char>(bits >> 8);
            out[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            pending = 0;
        } else {
            // Makes room for the next character; the shifts in the padding cases count on this
            // having run.
            bits <<= 6;
        }
    }
    *outLength = written;
    return true;
}

}  // namespace

unsigned int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    *out = nullptr;
    // Every 4 input bytes give at most 3 output bytes.
    const size_t capacity = static_cast<size_t>(inLength) * 3 / 4 + 1;
    // The extra byte in capacity keeps the request above zero for empty input.
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (!buffer) return 0;
    size_t length = 0;
    // Null input is accepted only with length 0, where decode never reads it.
    if ((!in && inLength > 0) || !decode(in, inLength, buffer, &length)) {
        std::fputs("Base64Utils: error decoding", stdout);
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<unsigned int>(length);
}

unsigned int base64Encode(const unsigned char* in, unsigned int inLength, char** out) {
    *out = nullptr;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    const size_t encodedLength = (static_cast<size_t>(inLength) + 2) / 3 * 4;
    if (encodedLength > UINT_MAX) return 0;
    auto* text = static_cast<char*>(std::malloc(encodedLength + 1));
    // The length is nonzero here for nonempty input, so callers must test *out, not the result.
    if (!text) return static_cast<unsigned int>(encodedLength);

    char* t = text;
    unsigned int i = 0;
    for (; i + 3 <= inLength; i += 3) {
        // "Man" packs to 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
        const unsigned long group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        *t++ = kAlphabet[(group >> 18) & 0x3F];
        *t++ = kAlphabet[(group >> 12) & 0x3F];
        *t++ = kAlphabet[(group >> 6) & 0x3F];
        *t++ = kAlphabet[group & 0x3F];
    }
    const unsigned int rest = inLength - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: "M" alone gives 19 and 16, then two pads: "TQ==".
        const unsigned long group = (in[i] << 16) | (rest == 2 ? in[i + 1] << 8 : 0);
        *t++ = kAlphabet[(group >> 18) & 0x3F];
        *t++ = kAlphabet[(group >> 12) & 0x3F];
        *t++ = rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        *t++ = '=';
    }
    *t = '\0';
    *out = text;
    return static_cast<unsigned int>(encodedLength);
}

}  // namespace ge
