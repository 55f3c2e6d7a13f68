/*
 * Reduces a flat list of rectangles to fewer boxes by greedy merging: groups of four numbers
 * become corner boxes, the cheapest pair is repeatedly replaced by the box around it, and what
 * remains is written back as origin and size.
 */
#include "platform/linux/window/CopyBoxes.h"

#include <algorithm>
#include <cstddef>

namespace ge {

namespace {

struct Box {
    long long x0, y0, x1, y1;
    long long area() const { return (x1 - x0) * (y1 - y0); }
};

Box around(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

std::vector<int> joinCopyBoxes(std::vector<int> flat, long long callPixels) {
    std::vector<Box> boxes;
    for (std::size_t i = 0; i + 3 < flat.size(); i += 4) {
        // An empty rectangle covers nothing, yet would stretch any box joined with it.
        if (flat[i + 2] <= 0 || flat[i + 3] <= 0) continue;
        boxes.push_back({flat[i], flat[i + 1], static_cast<long long>(flat[i]) + flat[i + 2],
                         static_cast<long long>(flat[i + 1]) + flat[i + 3]});
    }
    while (boxes.size() > 1) {
        std::size_t bestA = 0, bestB = 0;
        // Starting at the call's price means a join must add strictly less than that. Boxes of 10
        // x 10 at x 0 and x 20 add 300 - 200 = 100.
        long long bestAdded = callPixels;
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            for (std::size_t b = a + 1; b < boxes.size(); ++b) {
                // Overlapping boxes add less than they cover: what the joined box adds.
                const long long added = around(boxes[a], boxes[b]).area() - boxes[a].area() - boxes[b].area();
                if (added < bestAdded) {
                    bestAdded = added;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        // Equal only when no pair qualified, since b starts above a.
        if (bestA == bestB) break;
        boxes[bestA] = around(boxes[bestA], boxes[bestB]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
    flat.clear();
    for (const Box& b : boxes) {
        flat.insert(flat.end(), {static_cast<int>(b.x0), static_cast<int>(b.y0), static_cast<int>(b.x1 - b.x0),
                                 static_cast<int>(b.y1 - b.y0)});
    }
    return flat;
}

}  // namespace ge
