/*
 * Finds the median by partial selection on a copy, which leaves the samples in the order they were
 * added.
 */
#include "support/FrameSamples.h"

#include <algorithm>

namespace ge::bench {

double FrameSamples::medianMs() const {
    if (_ms.empty()) return 0.0;
    std::vector<double> sorted = _ms;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    if (sorted.size() % 2 == 1) return *middle;
    const double upper = *middle;
    // Everything before middle is now no larger than it, so the largest there is the lower middle
    // value: 4, 1, 3, 2 give (2 + 3) / 2 = 2.5.
    const double lower = *std::max_element(sorted.begin(), middle);
    return (lower + upper) / 2.0;
}

}  // namespace ge::bench
