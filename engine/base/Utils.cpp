/*
 * Parses numbers from text and narrows doubles, stopping at the type's limit where a finite value
 * would overflow. Null text reads as 0.
 */
#include "base/Utils.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ge {
namespace utils {

namespace {
constexpr size_t kBufferSize = 256;
// A point this far in still leaves room for its 7 digits in the buffer.
constexpr size_t kPointSearchLimit = 248;
constexpr size_t kDigitsAfterPoint = 7;
}  // namespace

double atof(const char* text) {
    if (!text) {
        return 0.0;
    }
    char buffer[kBufferSize];
    // strncpy leaves no terminator when the text fills the space, hence the next line; characters
    // past the first 255 are ignored.
    std::strncpy(buffer, text, kBufferSize - 1);
    buffer[kBufferSize - 1] = '\0';

    const void* point = std::memchr(buffer, '.', std::min(std::strlen(buffer), kPointSearchLimit));
    if (point) {
        size_t cut = static_cast<size_t>(static_cast<const char*>(point) - buffer) + 1 + kDigitsAfterPoint;
        if (cut < kBufferSize) {
            buffer[cut] = '\0';
        }
    }

    // strtod reads what atof reads and also reports overflow, which saturates.
    errno = 0;
    double value = std::strtod(buffer, nullptr);
    // ERANGE can also report underflow, so the infinity test singles out overflow. A literal "inf"
    // sets no error and stays infinite.
    if (errno == ERANGE && std::isinf(value)) {
        return value > 0 ? DBL_MAX : -DBL_MAX;
    }
    return value;
}

int truncateToInt(double d) {
    if (std::isnan(d)) return 0;
    // The limits are tested before the cast, since casting an out-of-range double to int is
    // undefined.
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

float narrowToFloat(double d) {
    // Infinities and NaN skip the clamp and stay what they are.
    if (std::isfinite(d)) {
        if (d > FLT_MAX) return FLT_MAX;
        if (d < -FLT_MAX) return -FLT_MAX;
    }
    return static_cast<float>(d);
}

int atoi(const char* text) {
    if (!text) return 0;
    // strtoll itself saturates, so even digit runs too long for a long long end at the int limits.
    const long long n = std::strtoll(text, nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

}  // namespace utils
}  // namespace ge
