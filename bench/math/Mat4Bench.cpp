// Matrix product and inverse: the hot path of every node transform.
#include <benchmark/benchmark.h>

#include "math/Mat4.h"

namespace {

// The seed changes only elements 0 and 12: 0.7 gives 1.7 and 12.7. The upper 3 x 3 part has a
// determinant of about 1.14 at seed 0, growing with the seed, so the inverse cases below never
// meet a singular matrix.
ge::Mat4 sampleMatrix(float seed) {
    const float v[16] = {1.0f + seed, 0.2f, -0.1f, 0.0f, -0.3f, 0.9f, 0.4f, 0.0f,
                         0.05f, -0.2f, 1.1f, 0.0f, 12.0f + seed, -7.5f, 3.25f, 1.0f};
    return ge::Mat4(v);
}

void BM_Mat4MultiplyStatic(benchmark::State& state) {
    const ge::Mat4 a = sampleMatrix(0.1f), b = sampleMatrix(0.7f);
    ge::Mat4 dst;
    for (auto _ : state) {
        ge::Mat4::multiply(a, b, &dst);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mat4MultiplyStatic);

// A running product, as a node chain accumulates its model-view matrix.
void BM_Mat4MultiplyInPlace(benchmark::State& state) {
    // An inverse times its own matrix is the identity up to rounding, so the running product stays
    // near its start instead of overflowing or fading to zero over many iterations.
    const ge::Mat4 step = sampleMatrix(0.0f).getInversed() * sampleMatrix(0.0f);
    ge::Mat4 acc = sampleMatrix(0.3f);
    for (auto _ : state) {
        acc.multiply(step);
        benchmark::DoNotOptimize(acc);
    }
}
BENCHMARK(BM_Mat4MultiplyInPlace);

void BM_Mat4Inverse(benchmark::State& state) {
    const ge::Mat4 m = sampleMatrix(0.5f);
    for (auto _ : state) {
        // Each iteration inverts a new copy, so the copy is part of the measured time.
        ge::Mat4 inv = m;
        benchmark::DoNotOptimize(inv.inverse());
        benchmark::DoNotOptimize(inv);
    }
}
BENCHMARK(BM_Mat4Inverse);

void BM_Mat4GetInversed(benchmark::State& state) {
    const ge::Mat4 m = sampleMatrix(0.5f);
    for (auto _ : state) {
        ge::Mat4 inv = m.getInversed();
        benchmark::DoNotOptimize(inv);
    }
}
BENCHMARK(BM_Mat4GetInversed);

}  // namespace
