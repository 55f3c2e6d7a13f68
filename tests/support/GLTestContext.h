#pragma once
// Headless GL for tests: an OpenGL ES 2.0 context on SDL's offscreen driver
// (EGL pbuffer on Mesa's software rasteriser), no display needed.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/linux/window/SDLGLWindow.h"

namespace ge::test {

using RGBA = std::array<uint8_t, 4>;

// Pure colours for drawing checks.
constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kGreen{0, 255, 0, 255};
constexpr RGBA kBlue{0, 0, 255, 255};
constexpr RGBA kBlack{0, 0, 0, 255};

class GLTestContext : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override;
    void TearDown() override;

    // The pixel at (x, y), y counted from the bottom row, as GL reads it.
    RGBA pixelAt(int x, int y) const;
    std::vector<uint8_t> readAll() const;

    std::unique_ptr<SDLGLWindow> _window;
};

}  // namespace ge::test

// Prints RGBA values readably in assertion messages.
namespace std {
inline void PrintTo(const std::array<uint8_t, 4>& c, std::ostream* os) {
    *os << "(" << int(c[0]) << ", " << int(c[1]) << ", " << int(c[2]) << ", " << int(c[3]) << ")";
}
}  // namespace std
