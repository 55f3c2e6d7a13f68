/*
 * Opens a hidden 64 x 64 window with its GL context before each test, reads pixels back from it
 * and drops it afterwards.
 */
#include "support/GLTestContext.h"

namespace ge::test {

void GLTestContext::SetUp() {
    SDLGLWindowConfig config;
    config.title = "test";
    config.width = kWidth;
    config.height = kHeight;
    config.headless = true;
    _window = SDLGLWindow::create(config);
    // A failed assertion returns from SetUp() only, so a derived fixture has to check
    // HasFatalFailure() before it draws.
    ASSERT_NE(_window, nullptr) << "no headless OpenGL ES 2.0 context";
}

void GLTestContext::TearDown() { _window.reset(); }

RGBA GLTestContext::pixelAt(int x, int y) const {
    auto p = _window->readPixels(x, y, 1, 1);
    return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> GLTestContext::readAll() const {
    return _window->readPixels(0, 0, _window->widthInPixels(), _window->heightInPixels());
}

}  // namespace ge::test
