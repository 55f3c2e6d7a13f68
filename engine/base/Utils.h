#pragma once
// Small helpers shared by the value conversions and the geometry parsers.

namespace ge {
namespace utils {

// The number at the start of text (leading blanks skipped), reading at most
// the first 255 characters and at most 7 digits after the decimal point; 0 for
// a null text or a text without a number. A number beyond the range of double
// reads as the largest finite double of its sign.
double atof(const char* text);

// Truncates toward zero, saturating at the int limits; NaN gives 0.
int truncateToInt(double d);
// Narrows to float, saturating finite values at the float limits.
float narrowToFloat(double d);
// The leading decimal integer of a text, read as the C library's atoi reads
// it, saturated at the int limits; 0 for a null text.
int atoi(const char* text);

}  // namespace utils
}  // namespace ge
