/*
 * Compares a frame read back from GL with a stored picture and returns a gtest result that
 * explains any mismatch. Both comparisons start alike: the frame's size is checked, its rows are
 * turned top first, and loadReference supplies either the picture or an outcome that ends the
 * comparison at once. matchesReference then counts the pixels beyond a tolerance, while
 * matchesGolden weighs the total error and the noise in the picture's flat areas. When references
 * are being rewritten, the frame is stored as the new picture and no pixels are compared.
 */
#include "ReferenceScreenshot.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "renderer/Image.h"

namespace game_test {

namespace {

const char* const kRegenerate =
    "if the change is intended, regenerate with scripts/update-screenshots (or GE_UPDATE_SCREENSHOTS=1) and commit "
    "the picture";

// Rows top first, as picture files hold them.
std::vector<uint8_t> flipRows(const std::vector<uint8_t>& rgba, int width, int height) {
    // The buffer must hold exactly width x height x 4 bytes, which validFrame has checked before
    // either comparison calls this. Row y lands at height - 1 - y: with 3 rows, row 0 goes to 2
    // and row 1 stays.
    std::vector<uint8_t> flipped(rgba.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(row * y), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)));
    }
    return flipped;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& topFirst, int width, int height) {
    // The picture's folder may not exist yet in a fresh build tree; one that exists already is no
    // error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    auto* image = new ge::Image();
    // A picture that cannot be built from the data is not saved, since && stops at the first
    // failure.
    const bool ok = image->initWithRawData(topFirst.data(), static_cast<ssize_t>(topFirst.size()), width, height, 8) &&
                    image->saveToFile(path, true);
    // Gives up the reference that new started with, whether or not the picture was written.
    image->release();
    return ok;
}

std::string outputFolder() { return std::string(GE_BINARY_DIR) + "/test-home/screens/"; }

// A frame's reference picture, or what became of the comparison without one.
struct Reference {
    ge::Image* image = nullptr;  // owned; null when `outcome` says how it ended
    // Bytes per pixel of the picture, 3 or 4 once an image is set; the comparisons step through
    // its data by this.
    size_t channels = 0;
    ::testing::AssertionResult outcome = ::testing::AssertionSuccess();

    Reference() = default;
    // A copy would release the same image twice, so loadReference fills an object of the caller's
    // instead of returning one.
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
    ~Reference() {
        if (image) image->release();
    }
};

// The reference of `name` for a frame (rows top first); none, with the
// outcome, when references are being written (the frame becomes it) or
// when there is no reference of the frame's size (the frame is then
// written for a look).
void loadReference(const std::string& name, const std::vector<uint8_t>& frame, int width, int height,
                   Reference& out) {
    const std::string referencePath = referenceFolder() + name + ".png";
    if (updatingReferences()) {
        if (!writePng(referencePath, frame, width, height)) {
            out.outcome = ::testing::AssertionFailure() << "screen \"" << name << "\": cannot write " << referencePath;
        } else {
            std::cout << "[ reference ] wrote " << referencePath << std::endl;
        }
        // The image stays null, so the caller returns the outcome: the initial success when the
        // picture was written, the failure set above when not.
        return;
    }
    auto* reference = new ge::Image();
    const bool loaded = reference->initWithImageFile(referencePath);
    const size_t pixels = frame.size() / 4;
    // Derived from the data's length: a frame of 240 x 320 has 76800 pixels, so 230400 bytes mean
    // 3 channels and 307200 mean 4. The quotient means something only if the sizes agree, which
    // the next condition checks as well. An unloaded picture gives 0.
    const size_t channels = loaded && pixels > 0 ? static_cast<size_t>(reference->getDataLen()) / pixels : 0;
    if (loaded && reference->getWidth() == width && reference->getHeight() == height &&
        (channels == 3 || channels == 4)) {
        // From here `out` owns the image and its destructor releases it.
        out.image = reference;
        out.channels = channels;
        return;
    }
    std::ostringstream why;
    why << "screen \"" << name << "\": ";
    if (!loaded) {
        why << "no reference picture " << referencePath;
    } else {
        why << "the reference is " << reference->getWidth() << " x " << reference->getHeight() << ", the frame "
            << width << " x " << height;
    }
    // The rejected image never reaches `out`, so it is released here, after the message has read
    // its size.
    reference->release();
    const std::string actualPath = outputFolder() + name + ".actual.png";
    writePng(actualPath, frame, width, height);
    out.outcome = ::testing::AssertionFailure() << why.str() << "; frame written to " << actualPath << "; "
                                                << kRegenerate;
}

::testing::AssertionResult noFrame(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height) {
    return ::testing::AssertionFailure() << "screen \"" << name << "\": no frame to compare (" << width << " x "
                                         << height << ", " << rgba.size() << " bytes)";
}

bool validFrame(const std::vector<uint8_t>& rgba, int width, int height) {
    // The signs are tested before the cast, which would turn a negative width into a huge one. The
    // cast makes the product run in size_t.
    return width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * height * 4;
}

}  // namespace

std::string referenceFolder() { return std::string(GE_SOURCE_DIR) + "/tests/data/screens/"; }

bool updatingReferences() {
    const char* value = std::getenv("GE_UPDATE_SCREENSHOTS");
    // Unset, empty and exactly "0" mean no; another value, even "false", means yes.
    return value && *value && std::string(value) != "0";
}

::testing::AssertionResult matchesReference(const std::string& name, const std::vector<uint8_t>& rgba, int width,
                                            int height, const ScreenshotTolerance& tolerance) {
    if (!validFrame(rgba, width, height)) return noFrame(name, rgba, width, height);
    const std::vector<uint8_t> frame = flipRows(rgba, width, height);
    Reference reference;
    loadReference(name, frame, width, height, reference);
    if (!reference.image) return reference.outcome;

    const uint8_t* expected = reference.image->getData();
    const size_t pixels = frame.size() / 4;
    std::vector<uint8_t> diff(frame.size());
    size_t different = 0;
    int worst = 0;
    int worstX = 0;
    int worstY = 0;
    // Colour only: the window's alpha means nothing on screen.
    for (size_t p = 0; p < pixels; ++p) {
        // The frame has 4 bytes a pixel and the picture 3 or 4, so each is indexed with its own
        // step.
        const uint8_t* want = expected + p * reference.channels;
        int largest = 0;
        // The channel that is furthest off decides: (10, 20, 30) against (12, 20, 45) gives 15,
        // beyond the default tolerance of 8.
        for (size_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(frame[p * 4 + c]) - int(want[c])));
        const bool differs = largest > tolerance.channelTolerance;
        if (differs) ++different;
        // The strict comparison keeps the first of equally bad pixels, in reading order from the
        // top left.
        if (largest > worst) {
            worst = largest;
            // Pixels are numbered row by row: at width 240, pixel 500 is x 20, y 2.
            worstX = static_cast<int>(p % static_cast<size_t>(width));
            worstY = static_cast<int>(p / static_cast<size_t>(width));
        }
        // Pixels within the tolerance keep a quarter of the reference's brightness, 200 becoming
        // 50, so that the red ones stand out.
        for (size_t c = 0; c < 3; ++c) diff[p * 4 + c] = static_cast<uint8_t>(differs ? (c == 0 ? 255 : 0) : want[c] / 4);
        diff[p * 4 + 3] = 255;
    }

    // The cast rounds down: 0.002 of 76800 pixels is 153.6, so 153 may differ.
    const size_t allowed = static_cast<size_t>(tolerance.maxDifferentFraction * static_cast<double>(pixels));
    if (different <= allowed) return ::testing::AssertionSuccess();
    const std::string referencePath = referenceFolder() + name + ".png";
    const std::string actualPath = outputFolder() + name + ".actual.png";
    const std::string diffPath = outputFolder() + name + ".diff.png";
    writePng(actualPath, frame, width, height);
    writePng(diffPath, diff, width, height);
    return ::testing::AssertionFailure() << "screen \"" << name << "\" differs from " << referencePath << ": "
                                         << different << " of " << pixels << " pixels beyond "
                                         << tolerance.channelTolerance << " (at most " << allowed
                                         << " allowed); the worst differs by " << worst << " at (" << worstX << ", "
                                         << worstY << ") from the top left; frame " << actualPath << ", differences "
                                         << diffPath << "; " << kRegenerate;
}

::testing::AssertionResult matchesGolden(const std::string& name, const std::vector<uint8_t>& rgba, int width,
                                         int height, const PictureThreshold& threshold) {
    if (!validFrame(rgba, width, height)) return noFrame(name, rgba, width, height);
    const std::vector<uint8_t> frame = flipRows(rgba, width, height);
    Reference reference;
    loadReference(name, frame, width, height, reference);
    if (!reference.image) return reference.outcome;

    const uint8_t* golden = reference.image->getData();
    const size_t stride = reference.channels;
    double squaredError = 0;
    for (size_t p = 0; p < frame.size() / 4; ++p) {
        for (size_t c = 0; c < 3; ++c) {
            const double e = double(frame[p * 4 + c]) - double(golden[p * stride + c]);
            squaredError += e * e;
        }
    }
    const double samples = double(frame.size() / 4 * 3);
    // The ratio is 255 squared over the mean squared error, in decibels. Every sample off by 1
    // gives about 48.1 dB, which passes the default 45; off by 2 gives about 42.1, which does not.
    // Equal pictures have no error to divide by and count as infinite.
    const double psnr = squaredError == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * samples / squaredError);

    // The golden frame's flat blocks, and the frame's spread over them;
    // n^2 times the variances, in integers.
    constexpr int kBlock = 8, n = kBlock * kBlock;
    int flat = 0, uneven = 0;
    double noise = 0;
    // Only whole blocks are measured: of a width of 100, 12 blocks cover 96 columns and the last 4
    // are left out. The signal-to-noise ratio above still covers them.
    for (int by = 0; by + kBlock <= height; by += kBlock) {
        for (int bx = 0; bx + kBlock <= width; bx += kBlock) {
            // Index 0 gathers the golden picture, index 1 the frame, per colour and afresh for
            // each block.
            int64_t sum[2][3] = {}, squares[2][3] = {};
            for (int y = by; y < by + kBlock; ++y) {
                for (int x = bx; x < bx + kBlock; ++x) {
                    const size_t p = size_t(y) * size_t(width) + size_t(x);
                    for (int c = 0; c < 3; ++c) {
                        const int64_t want = golden[p * stride + size_t(c)], got = frame[p * 4 + size_t(c)];
                        sum[0][c] += want;
                        squares[0][c] += want * want;
                        sum[1][c] += got;
                        squares[1][c] += got * got;
                    }
                }
            }
            bool isFlat = true;
            int64_t widest = 0;
            for (int c = 0; c < 3; ++c) {
                // n times the sum of squares less the squared sum is n^2 times the variance, so
                // comparing it with n^2 tests for a deviation below 1. A block half 100 and half
                // 101 gives 64 * 646432 - 6432^2 = 1024, under 4096, and is flat.
                isFlat = isFlat && n * squares[0][c] - sum[0][c] * sum[0][c] < int64_t(n) * n;
                widest = std::max(widest, n * squares[1][c] - sum[1][c] * sum[1][c]);
            }
            if (!isFlat) continue;
            ++flat;
            // The root of n^2 times the variance, divided by n, is the deviation in levels: 1024
            // gives 32 / 64 = 0.5. The frame's noisiest colour stands for the block.
            noise += std::sqrt(double(widest)) / n;
            if (widest > int64_t(n) * n) ++uneven;
        }
    }
    // A picture without flat blocks gets 0 for both, which leaves the decision to the
    // signal-to-noise ratio unless a threshold is negative.
    const double flatNoise = flat > 0 ? noise / flat : 0, unevenShare = flat > 0 ? double(uneven) / flat : 0;
    if (psnr >= threshold.minPsnr && flatNoise <= threshold.maxFlatNoise && unevenShare <= threshold.maxUnevenShare)
        return ::testing::AssertionSuccess();
    const std::string actualPath = outputFolder() + name + ".actual.png";
    writePng(actualPath, frame, width, height);
    return ::testing::AssertionFailure() << "screen \"" << name << "\" is not its golden frame "
                                         << referenceFolder() + name + ".png" << " to the eye: " << psnr
                                         << " dB (at least " << threshold.minPsnr << "), over its " << flat
                                         << " flat blocks a noise of " << flatNoise << " levels (at most "
                                         << threshold.maxFlatNoise << ") and " << 100 * unevenShare
                                         << "% uneven (at most " << 100 * threshold.maxUnevenShare << "%); frame "
                                         << actualPath << "; " << kRegenerate;
}

}  // namespace game_test
