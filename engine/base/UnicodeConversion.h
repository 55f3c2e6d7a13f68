#pragma once
// Strict conversion between well-formed UTF-8 and UTF-16.
#include <cstddef>
#include <cstdint>

namespace ge {

enum class ConversionResult {
    OK,               // every input unit was converted
    SOURCE_EXHAUSTED, // a sequence is cut off at the end of the input
    TARGET_EXHAUSTED, // the output has no room for the next character
    SOURCE_ILLEGAL    // an ill-formed sequence
};

// Converts [*source, sourceEnd) into [*target, targetEnd). On return the two
// cursors point just past what was read and written.
ConversionResult convertUTF8toUTF16(const uint8_t** source, const uint8_t* sourceEnd,
                                    char16_t** target, char16_t* targetEnd);
ConversionResult convertUTF16toUTF8(const char16_t** source, const char16_t* sourceEnd,
                                    uint8_t** target, uint8_t* targetEnd);

}  // namespace ge
