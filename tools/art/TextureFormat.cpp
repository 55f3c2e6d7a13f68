/*
 * Packs premultiplied ARGB pictures into 16-bit words, unpacks them as the GL would, and measures
 * what the rounding cost. chooseForm drives it: a candidate goes through encode16 and decode16,
 * measureForm compares the result with the picture frame by frame through compareFrame, and the
 * best form that passes both thresholds replaces the RGBA8888 default. Encoding and decoding share
 * one table of bit layouts, so they cannot disagree on where a channel lies.
 */
#include "TextureFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace art {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kBlock = 8;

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
    // Adding max / 2 rounds to the nearest value instead of down. With 5 bits, level 16 gives
    // (4080 + 15) / 31 = 132.
    return (q * 255 + max / 2) / max;
}

// The level of `bits` bits whose expansion is nearest an 8-bit value.
int nearest(int v, int bits) {
    if (bits == 0) return 0;
    const int max = (1 << bits) - 1;
    return (v * max + 127) / 255;
}

int channel(uint32_t argb, int c) {
    static const int kShift[4] = {16, 8, 0, 24};
    return int((argb >> kShift[c]) & 0xFF);
}

// Sums of a block's samples and of their squares, per channel.
struct BlockSums {
    // Whole numbers keep the variance exact: 32 samples of 100 and 32 of 101 sum to 6432 with
    // squares of 646432, so scaledVariance gives 64 * 646432 - 6432 * 6432 = 1024, which is 0.25
    // times 64 * 64.
    int64_t sum[4] = {0, 0, 0, 0};
    int64_t squares[4] = {0, 0, 0, 0};
    void add(uint32_t argb) {
        for (int c = 0; c < 4; ++c) {
            const int v = channel(argb, c);
            sum[c] += v;
            squares[c] += v * v;
        }
    }
    // n^2 times the variance of channel c over n samples.
    int64_t scaledVariance(int c, int n) const { return n * squares[c] - sum[c] * sum[c]; }
};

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
    std::vector<uint16_t> words;
    words.reserve(picture.pixels().size());
    for (uint32_t pixel : picture.pixels()) {
        // A clear pixel becomes 0 whatever colour bits it carries. RGB565 has no alpha to show
        // this, so there the colours are packed as they are.
        if (l.bits[3] != 0 && (pixel >> 24) == 0) {
            words.push_back(0);
            continue;
        }
        // Alpha first: a colour never passes the alpha it is drawn with.
        const int alpha = expand(nearest(channel(pixel, 3), l.bits[3]), l.bits[3]);
        uint16_t word = static_cast<uint16_t>(nearest(channel(pixel, 3), l.bits[3]) << l.shift[3]);
        for (int c = 0; c < 3; ++c) {
            // In RGBA4444 a colour no greater than its alpha cannot round to a higher level, so
            // the loop lowers only colours that came in above their alpha. In RGB565 alpha counts
            // as 255 and nothing is lowered.
            int q = nearest(channel(pixel, c), l.bits[c]);
            while (q > 0 && expand(q, l.bits[c]) > alpha) --q;
            word |= static_cast<uint16_t>(q << l.shift[c]);
        }
        words.push_back(word);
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

FrameDifference compareFrame(const Picture& picture, const Picture& form, const FrameBox& frame) {
    FrameDifference d;
    double squaredError = 0;
    size_t samples = 0;
    for (int y = frame.y; y < frame.y + frame.h; ++y) {
        const uint32_t* a = picture.row(y);
        const uint32_t* b = form.row(y);
        for (int x = frame.x; x < frame.x + frame.w; ++x) {
            // Pixels clear in both pictures are left out, or the empty space round a sprite would
            // raise the ratio. A pixel clear in just one of them counts.
            if ((a[x] >> 24) == 0 && (b[x] >> 24) == 0) continue;
            for (int c = 0; c < 4; ++c) {
                const double e = channel(a[x], c) - channel(b[x], c);
                squaredError += e * e;
            }
            samples += 4;
        }
    }
    // A frame with no visible pixel also has an error of 0, so this test keeps 0 / 0 out of the
    // logarithm. An error of 1 level in every sample gives 48.1 dB, 2 levels 42.1 dB, 4 levels
    // 36.1 dB.
    d.psnr = squaredError == 0 ? kInfinity : 10.0 * std::log10(255.0 * 255.0 * double(samples) / squaredError);

    constexpr int n = kBlock * kBlock;
    double noise = 0;
    int uneven = 0;
    // Only whole blocks count, laid from the frame's top left corner: a frame 20 wide has two
    // columns and its last 4 pixels are not looked at. A frame under 8 in either direction has no
    // blocks, so both flat measures stay 0.
    for (int by = frame.y; by + kBlock <= frame.y + frame.h; by += kBlock) {
        for (int bx = frame.x; bx + kBlock <= frame.x + frame.w; bx += kBlock) {
            BlockSums art, reduced;
            bool visible = true;
            for (int y = by; y < by + kBlock && visible; ++y) {
                for (int x = bx; x < bx + kBlock; ++x) {
                    visible = visible && (picture.row(y)[x] >> 24) != 0;
                    art.add(picture.row(y)[x]);
                    reduced.add(form.row(y)[x]);
                }
            }
            // The loops stop early at a clear pixel, so the sums of such a block are incomplete
            // and must not be used.
            if (!visible) continue;
            bool flat = true;
            int64_t widest = 0;
            for (int c = 0; c < 4; ++c) {
                flat = flat && art.scaledVariance(c, n) < int64_t(n) * n;  // below 1 level
                widest = std::max(widest, reduced.scaledVariance(c, n));
            }
            if (!flat) continue;
            ++d.flatBlocks;
            noise += std::sqrt(double(widest)) / n;
            if (widest > int64_t(n) * n) ++uneven;
        }
    }
    if (d.flatBlocks > 0) {
        d.flatNoise = noise / d.flatBlocks;
        d.unevenShare = double(uneven) / d.flatBlocks;
    }
    return d;
}

FormMeasure measureForm(const Picture& picture, const Picture& form, TextureFormat format,
                        const std::vector<FrameBox>& frames) {
    FormMeasure m;
    m.format = format;
    m.worst.psnr = kInfinity;
    const std::vector<FrameBox> whole{FrameBox{"", 0, 0, picture.width(), picture.height()}};
    bool first = true;
    for (const FrameBox& frame : frames.empty() ? whole : frames) {
        const FrameDifference d = compareFrame(picture, form, frame);
        // This comparison must come before the updates below, which overwrite the worst values so
        // far. The flag makes sure a frame is named even when all equal the picture, as infinity
        // is not below infinity.
        if (first || d.psnr < m.worst.psnr || (d.psnr == m.worst.psnr && d.flatNoise > m.worst.flatNoise))
            m.worstFrame = frame.name;
        first = false;
        // Each measure keeps its own worst, perhaps from different frames, so holds() on the
        // result is true just when every frame holds.
        m.worst.psnr = std::min(m.worst.psnr, d.psnr);
        m.worst.flatNoise = std::max(m.worst.flatNoise, d.flatNoise);
        m.worst.unevenShare = std::max(m.worst.unevenShare, d.unevenShare);
        m.worst.flatBlocks += d.flatBlocks;
    }
    return m;
}

std::vector<TextureFormat> candidateForms(const Picture& picture) {
    std::vector<TextureFormat> forms{TextureFormat::RGBA4444};
    const auto& pixels = picture.pixels();
    if (std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; }))
        forms.push_back(TextureFormat::RGB565);
    return forms;
}

FormChoice chooseForm(const Picture& picture, const std::vector<FrameBox>& frames,
                      const std::vector<TextureFormat>& candidates) {
    FormChoice choice;
    // The fallback when no candidate holds. Its ratio against itself is infinite, so no candidate
    // that differs from the picture could rank above it; the taken flag lets the first that holds
    // replace it without that comparison.
    choice.measure = measureForm(picture, picture, TextureFormat::RGBA8888, frames);
    // The candidates ranked by their worst frame: the highest ratio, then the
    // least noise. Every 16-bit form takes the same bytes.
    auto ranksAbove = [](const FormMeasure& a, const FormMeasure& b) {
        return a.worst.psnr > b.worst.psnr || (a.worst.psnr == b.worst.psnr && a.worst.flatNoise < b.worst.flatNoise);
    };
    bool measured = false, taken = false;
    for (TextureFormat format : candidates) {
        std::vector<uint16_t> words = encode16(picture, format);
        const FormMeasure m =
            measureForm(picture, decode16(words, picture.width(), picture.height(), format), format, frames);
        if (!measured || ranksAbove(m, choice.best16)) choice.best16 = m;
        measured = true;
        if (m.holds(kGpuThreshold) && m.holds(kSoftwareThreshold) && (!taken || ranksAbove(m, choice.measure))) {
            choice.format = format;
            choice.words = std::move(words);
            choice.measure = m;
            taken = true;
        }
    }
    return choice;
}

}  // namespace art
