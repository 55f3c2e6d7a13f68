#pragma once
// Wall-clock times of single frames and their median. On a machine shared
// with other work a few slow frames move the mean far more than the median,
// so the drawing benchmarks report both.
#include <chrono>
#include <vector>

namespace ge::bench {

class FrameSamples {
public:
    void add(std::chrono::nanoseconds frame) { _ms.push_back(std::chrono::duration<double, std::milli>(frame).count()); }
    bool empty() const { return _ms.empty(); }
    long size() const { return static_cast<long>(_ms.size()); }
    // Milliseconds; 0 without samples.
    double medianMs() const;

private:
    std::vector<double> _ms;
};

}  // namespace ge::bench
