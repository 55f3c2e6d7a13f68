#pragma once
// The headless GL surface that the drawing benchmarks share: one window and
// context for the whole run, the director attached to a view of the
// surface's size with a 2D projection (one point is one pixel), and a small
// texture in the texture cache. Made on first use; it stays until the
// process ends.
#include "renderer/Texture2D.h"

namespace ge::bench {

constexpr int kBenchSurfaceSize = 256;

struct BenchSurface {
    bool ok = false;         // false: no GL here, the benchmark skips itself
    Texture2D* texture = nullptr;  // 2 x 2, near white, premultiplied
};

BenchSurface& benchSurface();

}  // namespace ge::bench
