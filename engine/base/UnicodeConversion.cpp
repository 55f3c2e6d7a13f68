/*
 * Converts one character at a time: decode it to a code point, check it, then encode it. Both
 * loops test that the sequence is complete, well formed and fits the output before they write or
 * advance. On a failure the cursors therefore stand at the start of the character that failed,
 * with everything before it converted and nothing half written.
 */
#include "base/UnicodeConversion.h"

namespace ge {

namespace {

constexpr uint32_t kMaxCodePoint = 0x10FFFF;
// Surrogates are the halves of UTF-16 pairs and no characters themselves. A high half followed by
// a low half carries 10 bits each of a code point above 0xFFFF.
constexpr uint32_t kSurrogateHighStart = 0xD800;
constexpr uint32_t kSurrogateHighEnd = 0xDBFF;
constexpr uint32_t kSurrogateLowStart = 0xDC00;
constexpr uint32_t kSurrogateLowEnd = 0xDFFF;

// Number of bytes that follow a lead byte; 4 and 5 are never legal.
int trailingBytes(uint8_t lead) {
    // Stray trailing bytes (0x80 to 0xBF) land here as well; isLegalUTF8 refuses them later.
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF8) return 3;
    if (lead < 0xFC) return 4;
    return 5;
}

// Whether the `length` bytes at `s` form one well-formed UTF-8 sequence.
bool isLegalUTF8(const uint8_t* s, int length) {
    // Also keeps the lead mask lookup of the caller within its four entries.
    if (length > 4) return false;
    for (int i = length - 1; i >= 2; --i) {
        if (s[i] < 0x80 || s[i] > 0xBF) return false;
    }
    if (length >= 2) {
        const uint8_t second = s[1];
        if (second < 0x80 || second > 0xBF) return false;
        // Some leads narrow the second byte: after 0xE0 and 0xF0 low values would be overlong
        // forms, after 0xED high ones would encode surrogates, and after 0xF4 high ones would pass
        // 0x10FFFF.
        switch (s[0]) {
            case 0xE0: if (second < 0xA0) return false; break;
            case 0xED: if (second > 0x9F) return false; break;
            case 0xF0: if (second < 0x90) return false; break;
            case 0xF4: if (second > 0x8F) return false; break;
            default: break;
        }
    }
    // Refuses trailing bytes in lead position, 0xC0 and 0xC1, which could only start overlong
    // forms, and leads past 0xF4.
    return !(s[0] >= 0x80 && s[0] < 0xC2) && s[0] <= 0xF4;
}

}  // namespace

ConversionResult convertUTF8toUTF16(const uint8_t** source, const uint8_t* sourceEnd,
                                    char16_t** target, char16_t* targetEnd) {
    ConversionResult result = ConversionResult::OK;
    const uint8_t* s = *source;
    char16_t* t = *target;
    while (s < sourceEnd) {
        const int extra = trailingBytes(*s);
        // Must come before the legality test, which reads all `extra` + 1 bytes.
        if (extra >= sourceEnd - s) {
            result = ConversionResult::SOURCE_EXHAUSTED;
            break;
        }
        if (!isLegalUTF8(s, extra + 1)) {
            result = ConversionResult::SOURCE_ILLEGAL;
            break;
        }
        // Lead bits are masked by the sequence length; trailing bytes give 6 bits each.
        static const uint8_t kLeadMask[] = {0x7F, 0x1F, 0x0F, 0x07};
        // E2 82 AC: the lead leaves 0x2, the next byte makes 0x82, the last 0x20AC.
        uint32_t ch = s[0] & kLeadMask[extra];
        for (int i = 1; i <= extra; ++i) ch = (ch << 6) | (s[i] & 0x3F);

        if ((ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd) || ch > kMaxCodePoint) {
            result = ConversionResult::SOURCE_ILLEGAL;
            break;
        }
        const int units = ch > 0xFFFF ? 2 : 1;
        if (targetEnd - t < units) {
            result = ConversionResult::TARGET_EXHAUSTED;
            break;
        }
        if (units == 1) {
            *t++ = static_cast<char16_t>(ch);
        } else {
            // 0x1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and lower ten bits 0x200
            // give 0xDE00.
            ch -= 0x10000;
            *t++ = static_cast<char16_t>(kSurrogateHighStart + (ch >> 10));
            *t++ = static_cast<char16_t>(kSurrogateLowStart + (ch & 0x3FF));
        }
        s += extra + 1;
    }
    *source = s;
    *target = t;
    return result;
}

ConversionResult convertUTF16toUTF8(const char16_t** source, const char16_t* sourceEnd,
                                    uint8_t** target, uint8_t* targetEnd) {
    ConversionResult result = ConversionResult::OK;
    const char16_t* s = *source;
    uint8_t* t = *target;
    while (s < sourceEnd) {
        uint32_t ch = *s;
        int read = 1;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd) {
            if (s + 1 >= sourceEnd) {
                result = ConversionResult::SOURCE_EXHAUSTED;
                break;
            }
            const uint32_t low = s[1];
            if (low < kSurrogateLowStart || low > kSurrogateLowEnd) {
                result = ConversionResult::SOURCE_ILLEGAL;
                break;
            }
            // The reverse of the split above: 0xD83D 0xDE00 gives 0xF400 + 0x200 + 0x10000 =
            // 0x1F600.
            ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000;
            read = 2;
        } else if (ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd) {
            result = ConversionResult::SOURCE_ILLEGAL;
            break;
        }

        int bytes = 4;
        uint8_t leadMark = 0xF0;
        if (ch < 0x80) {
            bytes = 1;
            leadMark = 0x00;
        } else if (ch < 0x800) {
            bytes = 2;
            leadMark = 0xC0;
        } else if (ch < 0x10000) {
            bytes = 3;
            leadMark = 0xE0;
        }
        if (targetEnd - t < bytes) {
            result = ConversionResult::TARGET_EXHAUSTED;
            break;
        }
        // Filled from the last byte back, as the lowest 6 bits go last; what remains of `ch` fits
        // beside the lead mark. 0x20AC gives AC, then 82, then E2.
        for (int i = bytes - 1; i > 0; --i) {
            t[i] = static_cast<uint8_t>(0x80 | (ch & 0x3F));
            ch >>= 6;
        }
        t[0] = static_cast<uint8_t>(leadMark | ch);
        t += bytes;
        s += read;
    }
    *source = s;
    *target = t;
    return result;
}

}  // namespace ge
