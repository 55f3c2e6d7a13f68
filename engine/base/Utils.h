#pragma once
// Small helpers shared by the value conversions and the geometry parsers.

namespace ge {
namespace utils {

// The number at the start of text (leading blanks skipped), reading at most
// the first 255 characters and at most 7 digits after the decimal point; 0 for
// a null text or a text without a number. A number beyond the range of double
// reads as the largest finite double of its sign.
double atof(const char* text);

}  // namespace utils
}  // namespace ge
