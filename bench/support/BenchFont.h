#pragma once
// The TrueType font the text benchmarks lay their labels out in.
namespace ge::bench {

constexpr const char* kBenchFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace ge::bench
