#include "ReferenceScreenshot.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "renderer/Image.h"

namespace game_test {

namespace {

// Rows top first, as picture files hold them.
std::vector<uint8_t> flipRows(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> flipped(rgba.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(row * y), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)));
    }
    return flipped;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& topFirst, int width, int height) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    auto* image = new ge::Image();
    const bool ok = image->initWithRawData(topFirst.data(), static_cast<ssize_t>(topFirst.size()), width, height, 8) &&
                    image->saveToFile(path, true);
    image->release();
    return ok;
}

std::string outputFolder() { return std::string(GE_BINARY_DIR) + "/test-home/screens/"; }

}  // namespace

std::string referenceFolder() { return std::string(GE_SOURCE_DIR) + "/tests/data/screens/"; }

bool updatingReferences() {
    const char* value = std::getenv("GE_UPDATE_SCREENSHOTS");
    return value && *value && std::string(value) != "0";
}

::testing::AssertionResult matchesReference(const std::string& name, const std::vector<uint8_t>& rgba, int width,
                                            int height, const ScreenshotTolerance& tolerance) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        return ::testing::AssertionFailure() << "screen \"" << name << "\": no frame to compare (" << width << " x "
                                             << height << ", " << rgba.size() << " bytes)";
    }
    const std::vector<uint8_t> frame = flipRows(rgba, width, height);
    const std::string referencePath = referenceFolder() + name + ".png";

    if (updatingReferences()) {
        if (!writePng(referencePath, frame, width, height)) {
            return ::testing::AssertionFailure() << "screen \"" << name << "\": cannot write " << referencePath;
        }
        std::cout << "[ reference ] wrote " << referencePath << std::endl;
        return ::testing::AssertionSuccess();
    }

    const std::string actualPath = outputFolder() + name + ".actual.png";
    const std::string regenerate = "if the change is intended, regenerate with scripts/update-screenshots "
                                   "(or GE_UPDATE_SCREENSHOTS=1) and commit the picture";
    auto* reference = new ge::Image();
    const bool loaded = reference->initWithImageFile(referencePath);
    const size_t pixels = frame.size() / 4;
    const size_t referenceChannels =
        loaded && pixels > 0 ? static_cast<size_t>(reference->getDataLen()) / pixels : 0;
    if (!loaded || reference->getWidth() != width || reference->getHeight() != height ||
        (referenceChannels != 3 && referenceChannels != 4)) {
        std::ostringstream why;
        why << "screen \"" << name << "\": ";
        if (!loaded) {
            why << "no reference picture " << referencePath;
        } else {
            why << "the reference is " << reference->getWidth() << " x " << reference->getHeight()
                << ", the frame " << width << " x " << height;
        }
        reference->release();
        writePng(actualPath, frame, width, height);
        return ::testing::AssertionFailure() << why.str() << "; frame written to " << actualPath << "; "
                                             << regenerate;
    }

    const uint8_t* expected = reference->getData();
    std::vector<uint8_t> diff(frame.size());
    size_t different = 0;
    int worst = 0;
    int worstX = 0;
    int worstY = 0;
    // Colour only: the window's alpha means nothing on screen.
    for (size_t p = 0; p < pixels; ++p) {
        const uint8_t* want = expected + p * referenceChannels;
        int largest = 0;
        for (size_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(frame[p * 4 + c]) - int(want[c])));
        const bool differs = largest > tolerance.channelTolerance;
        if (differs) ++different;
        if (largest > worst) {
            worst = largest;
            worstX = static_cast<int>(p % static_cast<size_t>(width));
            worstY = static_cast<int>(p / static_cast<size_t>(width));
        }
        for (size_t c = 0; c < 3; ++c) diff[p * 4 + c] = static_cast<uint8_t>(differs ? (c == 0 ? 255 : 0) : want[c] / 4);
        diff[p * 4 + 3] = 255;
    }
    reference->release();

    const size_t allowed = static_cast<size_t>(tolerance.maxDifferentFraction * static_cast<double>(pixels));
    if (different <= allowed) return ::testing::AssertionSuccess();
    const std::string diffPath = outputFolder() + name + ".diff.png";
    writePng(actualPath, frame, width, height);
    writePng(diffPath, diff, width, height);
    return ::testing::AssertionFailure() << "screen \"" << name << "\" differs from " << referencePath << ": "
                                         << different << " of " << pixels << " pixels beyond "
                                         << tolerance.channelTolerance << " (at most " << allowed
                                         << " allowed); the worst differs by " << worst << " at (" << worstX << ", "
                                         << worstY << ") from the top left; frame " << actualPath << ", differences "
                                         << diffPath << "; " << regenerate;
}

}  // namespace game_test
