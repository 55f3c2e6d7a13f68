// Counting what a frame writes, for the benchmarks: the pixels redrawn, and
// of the quads and triangles listed, the pixels they cover inside them.
#include <ctime>

#include "renderer/Renderer.h"

namespace ge {

double Renderer::threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

void Renderer::countPixels(const PixelRect& rect) {
    _stats.redrawnPixels += static_cast<double>(rect.area());
    for (const CountedBox& counted : _counted) {
        if (counted.item >= 0 && !_items[static_cast<std::size_t>(counted.item)].bounds.intersects(rect)) continue;
        const double area = static_cast<double>(counted.box.intersection(rect).area());
        _stats.drawnPixels += area;
        if (counted.blended) _stats.blendedPixels += area;
    }
}

}  // namespace ge
