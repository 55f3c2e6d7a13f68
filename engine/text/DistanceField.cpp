/*
 * Computes, for each pixel of a coverage image, an approximate distance to the nearest shape edge,
 * with partly covered pixels placing that edge at finer than pixel precision. computeGradient
 * comes first, because transform uses its gx and gy as edge directions. transform then seeds the
 * distances and sweeps the image in both directions, passing offsets to edge pixels from neighbour
 * to neighbour until nothing improves. Images are stored row by row with w values each, and
 * callers size the output vectors.
 */
#include "text/DistanceField.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace ge::distance_field {

namespace {

constexpr double kSqrt2 = 1.4142136;
constexpr double kFar = 1000000.0;
// An improvement has to exceed this amount, which keeps rounding noise from prolonging the sweeps.
constexpr double kEpsilon = 1e-3;

// Distance from the pixel centre to the edge through a pixel of coverage a,
// for an edge of normal (gx, gy).
double edgeDistance(double gx, double gy, double a) {
    // For an edge along an axis, or with no known direction, coverage maps straight to distance:
    // 0.25 gives 0.25 and 0.75 gives -0.25.
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    // Absolute values and the swap reduce every direction to the case gx >= gy > 0.
    if (gx < gy) std::swap(gx, gy);
    // The coverage at which the edge reaches a pixel corner; below it the covered part is a
    // triangle. A normal of (0.8, 0.6) gives a1 = 0.375, where the triangle and the linear formula
    // agree on 0.1.
    const double a1 = 0.5 * gy / gx;
    if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1) return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

struct Transform {
    const std::vector<double>& img;
    const std::vector<double>& gx;
    const std::vector<double>& gy;
    int w;
    int h;
    // Offsets from the nearest edge pixel found so far to this pixel, in whole pixels.
    std::vector<int16_t> distx;
    std::vector<int16_t> disty;
    std::vector<double>& dist;
    bool changed = false;

    // The distance of a pixel whose nearest edge pixel is the one that
    // neighbour c points at, with (xi, yi) the offset to that edge pixel.
    double candidate(int c, int xc, int yc, int xi, int yi) const {
        // Steps back along the offset: with w = 10, c = 23 and offset (2, 1), the edge pixel is
        // 11.
        const int closest = c - xc - yc * w;
        double a = img[static_cast<size_t>(closest)];
        if (a > 1.0) a = 1.0;
        if (a < 0.0) a = 0.0;
        // An empty pixel still points at itself through its initial zero offset, so it has no edge
        // to offer.
        if (a == 0.0) return kFar;
        const double di = std::sqrt(static_cast<double>(xi) * xi + static_cast<double>(yi) * yi);
        const double df = di == 0.0 ? edgeDistance(gx[static_cast<size_t>(closest)], gy[static_cast<size_t>(closest)], a)
                                    : edgeDistance(xi, yi, a);
        return di + df;
    }

    // Takes the neighbour at i + offset when it gives a shorter distance;
    // (dx, dy) is what its edge offset grows by.
    void tryNeighbour(int i, int offset, int dx, int dy, double& olddist) {
        const int c = i + offset;
        const int cdistx = distx[static_cast<size_t>(c)];
        const int cdisty = disty[static_cast<size_t>(c)];
        const int newdistx = cdistx + dx;
        const int newdisty = cdisty + dy;
        const double newdist = candidate(c, cdistx, cdisty, newdistx, newdisty);
        if (newdist < olddist - kEpsilon) {
            distx[static_cast<size_t>(i)] = static_cast<int16_t>(newdistx);
            disty[static_cast<size_t>(i)] = static_cast<int16_t>(newdisty);
            dist[static_cast<size_t>(i)] = newdist;
            // Later neighbours in the same visit have to beat the new value.
            olddist = newdist;
            changed = true;
        }
    }

    // The neighbours to look at, as (offset, dx, dy).
    struct Step {
        int offset, dx, dy;
    };

    void visit(int i, std::initializer_list<Step> steps) {
        double olddist = dist[static_cast<size_t>(i)];
        if (olddist <= 0.0) return;
        for (const Step& s : steps) tryNeighbour(i, s.offset, s.dx, s.dy, olddist);
    }

    void forwardPass() {
        // dx and dy lead from the neighbour to this pixel, so their signs are opposite to the
        // neighbour's direction: left has offset -1 but dx 1.
        const Step up{-w, 0, 1}, upRight{-w + 1, -1, 1}, left{-1, 1, 0}, upLeft{-w - 1, 1, 1}, right{1, -1, 0};
        for (int y = 1; y < h; ++y) {
            int i = y * w;
            // The first and last columns are visited apart with fewer steps, because a sideways
            // step there would wrap into another row.
            visit(i, {up, upRight});
            for (++i; i < y * w + w - 1; ++i) visit(i, {left, upLeft, up, upRight});
            visit(i, {left, upLeft, up});
            // A return sweep carries distances leftwards, which the left-to-right sweep cannot do.
            for (i = y * w + w - 2; i >= y * w; --i) visit(i, {right});
        }
    }

    void backwardPass() {
        const Step down{w, 0, -1}, downLeft{w - 1, 1, -1}, right{1, -1, 0}, downRight{w + 1, -1, -1},
            left{-1, 1, 0};
        // Starts at the second-to-last row, as each visit looks one row down.
        for (int y = h - 2; y >= 0; --y) {
            int i = y * w + w - 1;
            visit(i, {down, downLeft});
            for (--i; i > y * w; --i) visit(i, {right, downRight, down, downLeft});
            visit(i, {right, downRight, down});
            for (i = y * w + 1; i < y * w + w; ++i) visit(i, {left});
        }
    }
};

}  // namespace

void computeGradient(const std::vector<double>& img, int w, int h, std::vector<double>& gx,
                     std::vector<double>& gy) {
    for (int i = 1; i < h - 1; ++i) {
        for (int j = 1; j < w - 1; ++j) {
            const size_t k = static_cast<size_t>(i * w + j);
            // Pixels skipped here, and the image border, keep whatever gx and gy held before.
            if (!(img[k] > 0.0 && img[k] < 1.0)) continue;
            const size_t W = static_cast<size_t>(w);
            gx[k] = -img[k - W - 1] - kSqrt2 * img[k - 1] - img[k + W - 1] + img[k - W + 1] + kSqrt2 * img[k + 1] +
                    img[k + W + 1];
            gy[k] = -img[k - W - 1] - kSqrt2 * img[k - W] - img[k - W + 1] + img[k + W - 1] + kSqrt2 * img[k + W] +
                    img[k + W + 1];
            double length = gx[k] * gx[k] + gy[k] * gy[k];
            // A zero gradient stays zero, which edgeDistance treats like an axis-aligned edge.
            if (length > 0.0) {
                length = std::sqrt(length);
                gx[k] /= length;
                gy[k] /= length;
            }
        }
    }
}

void transform(const std::vector<double>& img, const std::vector<double>& gx, const std::vector<double>& gy,
               int w, int h, std::vector<double>& dist) {
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    Transform t{img, gx, gy, w, h, std::vector<int16_t>(n, 0), std::vector<int16_t>(n, 0), dist};
    for (size_t i = 0; i < n; ++i) {
        if (img[i] <= 0.0) {
            dist[i] = kFar;
        } else if (img[i] < 1.0) {
            dist[i] = edgeDistance(gx[i], gy[i], img[i]);
        } else {
            dist[i] = 0.0;
        }
    }
    // The passes assume separate first and last columns and a neighbouring row, so thinner images
    // keep their initial distances.
    if (w < 2 || h < 2) return;
    // The loop ends because every change lowers a distance by more than kEpsilon.
    do {
        t.changed = false;
        t.forwardPass();
        t.backwardPass();
    } while (t.changed);
}

}  // namespace ge::distance_field
