#include "renderer/TileCover.h"

#include <algorithm>
#include <limits>

namespace ge {

namespace {

constexpr std::size_t kNoPartner = std::numeric_limits<std::size_t>::max();

// What joining the box with each of `count` others adds. In floats, which
// hold these whole numbers exactly and of which the processor takes the
// minimum, maximum and product several at a time.
void addsAfter(float ax0, float ax1, float ay0, float ay1, float aArea, const float* __restrict x0,
               const float* __restrict x1, const float* __restrict y0, const float* __restrict y1,
               const float* __restrict area, float* __restrict out, int count) {
    for (int b = 0; b < count; ++b) {
        const float w = std::max(ax1, x1[b]) - std::min(ax0, x0[b]) + 1;
        const float h = std::max(ay1, y1[b]) - std::min(ay0, y0[b]) + 1;
        out[b] = w * h - aArea - area[b];
    }
}

}  // namespace

// Each row's runs, a run of the same extent as one in the row below
// growing that one's box. Stops past `limit` boxes (false).
bool TileCover::exactBoxes(const std::vector<uint8_t>& mask, int columns, int rows, std::size_t limit) {
    _boxes.clear();
    _open.clear();
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = &mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns)];
        _next.clear();
        for (int x = 0; x < columns;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < columns && row[end + 1]) ++end;
            Box run{x, end, y, y};
            for (auto it = _open.begin(); it != _open.end(); ++it) {
                if (it->x0 == x && it->x1 == end) {
                    run.y0 = it->y0;
                    _open.erase(it);
                    break;
                }
            }
            _next.push_back(run);
            x = end + 1;
        }
        _boxes.insert(_boxes.end(), _open.begin(), _open.end());
        std::swap(_open, _next);
        if (_boxes.size() + _open.size() > limit) return false;
    }
    _boxes.insert(_boxes.end(), _open.begin(), _open.end());
    return _boxes.size() <= limit;
}

// Joins the pair whose joining adds the least area (in tiles; of equal
// ones, the first in the boxes' order) while that is at most `free` or
// more than `limit` boxes are left. The boxes' sides lie in arrays of
// their own, in the boxes' order, a box joined into another taken out:
// what a box's joining with each later one adds is weighed in one pass
// over them without a branch, and after a join one pass over the boxes
// both mends their partners and finds the next pair.
void TileCover::join(std::size_t limit, long long free, std::vector<Box>* tight) {
    std::size_t n = _boxes.size();
    if (tight) *tight = _boxes;
    if (n <= 1 || (n <= limit && free <= 0)) return;
    _x0.resize(n), _x1.resize(n), _y0.resize(n), _y1.resize(n), _area.resize(n), _row.resize(n);
    _partner.resize(n);
    _partnerAdds.resize(n);
    float *x0 = _x0.data(), *x1 = _x1.data(), *y0 = _y0.data(), *y1 = _y1.data(), *area = _area.data();
    float* row = _row.data();
    std::size_t* partner = _partner.data();
    float* partnerAdds = _partnerAdds.data();
    constexpr float kMost = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < n; ++i) {
        const Box& b = _boxes[i];
        x0[i] = static_cast<float>(b.x0), x1[i] = static_cast<float>(b.x1);
        y0[i] = static_cast<float>(b.y0), y1[i] = static_cast<float>(b.y1);
        area[i] = (x1[i] - x0[i] + 1) * (y1[i] - y0[i] + 1);
    }
    const auto added = [&](std::size_t a, std::size_t b) {
        return (std::max(x1[a], x1[b]) - std::min(x0[a], x0[b]) + 1) *
                   (std::max(y1[a], y1[b]) - std::min(y0[a], y0[b]) + 1) -
               area[a] - area[b];
    };
    // Of the boxes after `a`, the one whose joining adds the least.
    const auto findPartner = [&](std::size_t a) {
        addsAfter(x0[a], x1[a], y0[a], y1[a], area[a], x0 + a + 1, x1 + a + 1, y0 + a + 1, y1 + a + 1, area + a + 1,
                  row + a + 1, static_cast<int>(n - a - 1));
        std::size_t best = kNoPartner;
        float least = kMost;
        for (std::size_t b = a + 1; b < n; ++b) {
            if (row[b] < least) {
                least = row[b];
                best = b;
            }
        }
        partner[a] = best;
        partnerAdds[a] = least;
    };
    std::size_t bestA = kNoPartner;
    for (std::size_t a = 0; a < n; ++a) {
        findPartner(a);
        if (partner[a] != kNoPartner && (bestA == kNoPartner || partnerAdds[a] < partnerAdds[bestA])) bestA = a;
    }
    const auto boxAt = [&](std::size_t i) {
        return Box{static_cast<int>(x0[i]), static_cast<int>(x1[i]), static_cast<int>(y0[i]), static_cast<int>(y1[i])};
    };
    // The joins with no free tiles are the first of these: the tight cover
    // is the boxes where the next join would add something, or, where no
    // more are needed from the start, the boxes as found.
    bool tightTaken = n <= limit;
    const auto takeTight = [&]() {
        if (!tight || tightTaken) return;
        tightTaken = true;
        tight->resize(n);
        for (std::size_t i = 0; i < n; ++i) (*tight)[i] = boxAt(i);
    };
    while (n > 1 && bestA != kNoPartner) {
        const std::size_t a = bestA, b = partner[a];
        if (n <= limit && partnerAdds[a] > 0) takeTight();
        if (n <= limit && partnerAdds[a] > static_cast<float>(free)) break;
        x0[a] = std::min(x0[a], x0[b]), x1[a] = std::max(x1[a], x1[b]);
        y0[a] = std::min(y0[a], y0[b]), y1[a] = std::max(y1[a], y1[b]);
        area[a] = (x1[a] - x0[a] + 1) * (y1[a] - y0[a] + 1);
        for (float* side : {x0, x1, y0, y1, area, partnerAdds}) std::copy(side + b + 1, side + n, side + b);
        std::copy(partner + b + 1, partner + n, partner + b);
        --n;
        findPartner(a);
        bestA = kNoPartner;
        for (std::size_t c = 0; c < n; ++c) {
            if (c != a && partner[c] != kNoPartner) {
                std::size_t& p = partner[c];
                if (p == b || p == a) {
                    findPartner(c);
                } else {
                    if (p > b) --p;
                    if (c < a) {
                        const float joined = added(c, a);
                        if (joined < partnerAdds[c] || (joined == partnerAdds[c] && a < p)) {
                            partnerAdds[c] = joined;
                            p = a;
                        }
                    }
                }
            }
            if (partner[c] != kNoPartner && (bestA == kNoPartner || partnerAdds[c] < partnerAdds[bestA])) bestA = c;
        }
    }
    takeTight();
    _boxes.resize(n);
    for (std::size_t i = 0; i < n; ++i) _boxes[i] = boxAt(i);
}

void TileCover::joinOverlapping(std::vector<Box>& boxes) {
    const auto overlaps = [](const Box& a, const Box& b) {
        return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
    };
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t a = 0; a < boxes.size() && !joined; ++a) {
            for (std::size_t b = a + 1; b < boxes.size(); ++b) {
                if (!overlaps(boxes[a], boxes[b])) continue;
                Box& x = boxes[a];
                const Box& y = boxes[b];
                x = Box{std::min(x.x0, y.x0), std::max(x.x1, y.x1), std::min(x.y0, y.y0), std::max(x.y1, y.y1)};
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(b));
                joined = true;
                break;
            }
        }
    }
}

void TileCover::toPixels(const std::vector<Box>& boxes, int tile, int width, int height,
                         std::vector<PixelRect>& out) {
    out.clear();
    const PixelRect surface{0, 0, width, height};
    for (const Box& r : boxes) {
        out.push_back(PixelRect{r.x0 * tile, r.y0 * tile, (r.x1 - r.x0 + 1) * tile, (r.y1 - r.y0 + 1) * tile}
                          .intersection(surface));
    }
}

void TileCover::cover(const std::vector<uint8_t>& mask, int columns, int rows, int tile, int width, int height,
                      std::size_t maxRects, long long freeTiles, std::vector<PixelRect>& out,
                      std::vector<PixelRect>* tighter) {
    // Joining weighs every pair: at most twice the rectangles asked for.
    const std::size_t exactLimit = std::min(2 * std::max<std::size_t>(maxRects, 1), static_cast<std::size_t>(kExactBoxes));
    int cell = 1;
    const std::vector<uint8_t>* grid = &mask;
    int gridColumns = columns, gridRows = rows;
    for (;;) {
        if (exactBoxes(*grid, gridColumns, gridRows, exactLimit) || (gridColumns <= 1 && gridRows <= 1)) break;
        // The next level's cells, of twice the side: each set where one of
        // its four is.
        std::vector<uint8_t>& next = grid == &_cells ? _nextCells : _cells;
        const int nextColumns = (gridColumns + 1) / 2, nextRows = (gridRows + 1) / 2;
        next.assign(static_cast<std::size_t>(nextColumns) * static_cast<std::size_t>(nextRows), 0);
        for (int y = 0; y < gridRows; ++y) {
            const uint8_t* row = &(*grid)[static_cast<std::size_t>(y) * static_cast<std::size_t>(gridColumns)];
            uint8_t* nextRow = &next[static_cast<std::size_t>(y / 2) * static_cast<std::size_t>(nextColumns)];
            for (int x = 0; x < gridColumns; ++x) nextRow[x / 2] |= static_cast<uint8_t>(row[x] != 0);
        }
        grid = &next;
        gridColumns = nextColumns;
        gridRows = nextRows;
        cell *= 2;
    }
    for (Box& b : _boxes) {
        b = Box{b.x0 * cell, std::min(columns - 1, (b.x1 + 1) * cell - 1), b.y0 * cell,
                std::min(rows - 1, (b.y1 + 1) * cell - 1)};
    }
    join(maxRects, freeTiles, tighter ? &_tight : nullptr);
    joinOverlapping(_boxes);
    toPixels(_boxes, tile, width, height, out);
    if (tighter) {
        joinOverlapping(_tight);
        toPixels(_tight, tile, width, height, *tighter);
    }
}

}  // namespace ge
