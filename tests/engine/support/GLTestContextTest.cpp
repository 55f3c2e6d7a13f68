/*
 * Clears a headless window to a colour, reads it back at two opposite corners, and requires the
 * context's version string to start with "OpenGL ES ".
 */
#include "gl/GLFunctions.h"
#include "support/GLTestContext.h"

namespace ge::test {
namespace {

using HeadlessGL = GLTestContext;

TEST_F(HeadlessGL, ClearsToAColourAndReadsItBack) {
    EXPECT_EQ(_window->widthInPixels(), kWidth);
    EXPECT_EQ(_window->heightInPixels(), kHeight);
    gl().ClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    gl().Clear(GL_COLOR_BUFFER_BIT);
    // The green of 0.5 is 127.5 on the 0 to 255 scale and is expected back as 128.
    RGBA expected{255, 128, 0, 255};
    EXPECT_EQ(pixelAt(0, 0), expected);
    EXPECT_EQ(pixelAt(kWidth - 1, kHeight - 1), expected);
    EXPECT_EQ(gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HeadlessGL, ContextIsOpenGLES2OrLater) {
    const char* version = reinterpret_cast<const char*>(gl().GetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version).rfind("OpenGL ES ", 0), 0u) << version;
}

}  // namespace
}  // namespace ge::test
