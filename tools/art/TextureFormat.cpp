#include "TextureFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace art {

namespace {

// The bits of each channel, in the order red, green, blue, alpha.
struct Layout {
    int bits[4];
    int shift[4];
};

Layout layout(TextureFormat format) {
    switch (format) {
        case TextureFormat::RGBA4444: return {{4, 4, 4, 4}, {12, 8, 4, 0}};
        case TextureFormat::RGB565: return {{5, 6, 5, 0}, {11, 5, 0, 0}};
        default: return {{8, 8, 8, 8}, {0, 0, 0, 0}};
    }
}

// A channel of `bits` bits back to 8, as the GL expands it (value / max).
int expand(int q, int bits) {
    if (bits == 0) return 255;
    const int max = (1 << bits) - 1;
    return (q * 255 + max / 2) / max;
}

// The nearest level of `bits` bits to an 8-bit value (which may be off the
// 0-255 range by the error spread onto it).
int quantize(double v, int bits) {
    if (bits == 0) return 0;
    const int max = (1 << bits) - 1;
    return std::clamp(static_cast<int>(std::lround(v * max / 255.0)), 0, max);
}

void channels(uint32_t argb, double out[4]) {
    out[0] = (argb >> 16) & 0xFF;
    out[1] = (argb >> 8) & 0xFF;
    out[2] = argb & 0xFF;
    out[3] = argb >> 24;
}

}  // namespace

const char* formatName(TextureFormat format) {
    switch (format) {
        case TextureFormat::RGBA4444: return "RGBA4444";
        case TextureFormat::RGB565: return "RGB565";
        case TextureFormat::AI88: return "AI88";
        default: return "RGBA8888";
    }
}

int bitsPerPixel(TextureFormat format) { return format == TextureFormat::RGBA8888 ? 32 : 16; }

std::vector<uint16_t> encode16(const Picture& picture, TextureFormat format) {
    const Layout l = layout(format);
    const int w = picture.width(), h = picture.height();
    std::vector<uint16_t> words(size_t(w) * h, 0);
    // Floyd-Steinberg error diffusion, rows alternating in direction; the
    // error of this row and the next, per channel.
    std::vector<double> error(size_t(w + 2) * 4 * 2, 0.0);
    auto err = [&](int row, int x) { return &error[(size_t(row & 1) * (w + 2) + size_t(x + 1)) * 4]; };
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = picture.row(y);
        std::fill(&error[size_t((y + 1) & 1) * (w + 2) * 4], &error[size_t((y + 1) & 1) * (w + 2) * 4] + (w + 2) * 4,
                  0.0);
        const bool forward = (y & 1) == 0;
        for (int i = 0; i < w; ++i) {
            const int x = forward ? i : w - 1 - i;
            const int ahead = forward ? 1 : -1;
            if ((src[x] >> 24) == 0) continue;  // transparent: 0, and no error kept
            double want[4];
            channels(src[x], want);
            const double* carried = err(y, x);
            int q[4];
            double got[4];
            // Alpha first: a colour never passes the alpha it is drawn with.
            q[3] = quantize(want[3] + carried[3], l.bits[3]);
            got[3] = expand(q[3], l.bits[3]);
            for (int c = 0; c < 3; ++c) {
                q[c] = quantize(want[c] + carried[c], l.bits[c]);
                while (q[c] > 0 && expand(q[c], l.bits[c]) > got[3]) --q[c];
                got[c] = expand(q[c], l.bits[c]);
            }
            uint16_t word = 0;
            for (int c = 0; c < 4; ++c) word |= static_cast<uint16_t>(q[c] << l.shift[c]);
            words[size_t(y) * w + x] = word;
            // The error goes to the neighbours still to come that are visible.
            auto spread = [&](int row, int nx, double share) {
                if (nx < 0 || nx >= w || row >= h || (picture.row(row)[nx] >> 24) == 0) return;
                double* e = err(row, nx);
                for (int c = 0; c < 4; ++c) e[c] += (want[c] + carried[c] - got[c]) * share;
            };
            spread(y, x + ahead, 7.0 / 16);
            spread(y + 1, x - ahead, 3.0 / 16);
            spread(y + 1, x, 5.0 / 16);
            spread(y + 1, x + ahead, 1.0 / 16);
        }
    }
    return words;
}

Picture decode16(const std::vector<uint16_t>& words, int width, int height, TextureFormat format) {
    const Layout l = layout(format);
    Picture out(width, height);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = out.row(y);
        for (int x = 0; x < width; ++x) {
            const uint16_t word = words[size_t(y) * width + x];
            int v[4];
            for (int c = 0; c < 4; ++c) v[c] = expand((word >> l.shift[c]) & ((1 << l.bits[c]) - 1), l.bits[c]);
            row[x] = uint32_t(v[3]) << 24 | uint32_t(v[0]) << 16 | uint32_t(v[1]) << 8 | uint32_t(v[2]);
        }
    }
    return out;
}

double psnr(const Picture& a, const Picture& b) {
    double sum = 0;
    size_t samples = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uint32_t* ra = a.row(y);
        const uint32_t* rb = b.row(y);
        for (int x = 0; x < a.width(); ++x) {
            if ((ra[x] >> 24) == 0 && (rb[x] >> 24) == 0) continue;
            for (int shift = 0; shift < 32; shift += 8) {
                const double d = double((ra[x] >> shift) & 0xFF) - double((rb[x] >> shift) & 0xFF);
                sum += d * d;
            }
            samples += 4;
        }
    }
    if (sum == 0) return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 * double(samples) / sum);
}

FormatChoice chooseFormat(const Picture& picture, double minimumPsnr, const std::vector<TextureFormat>& candidates) {
    FormatChoice best;
    best.psnr = std::numeric_limits<double>::infinity();
    // 16-bit forms, the best measured first when several pass.
    for (TextureFormat format : candidates) {
        std::vector<uint16_t> words = encode16(picture, format);
        const double difference = psnr(picture, decode16(words, picture.width(), picture.height(), format));
        if (difference < minimumPsnr) continue;
        if (best.format == TextureFormat::RGBA8888 || difference > best.psnr) {
            best.format = format;
            best.psnr = difference;
            best.words = std::move(words);
        }
    }
    return best;
}

}  // namespace art
