// The interface an X11 window is drawn through, chosen by the driver that
// draws, on an X server of the test's own (Xvfb: no DRI3, Mesa's software
// drivers): GLX, whose copy shows only what changed, also where SDL's
// environment forces EGL (as on a server with DRI3), because EGL's driver is
// found a software one and the window is made again through GLX;
// GE_X11_PRESENT names a path and outranks the rest. Each window says
// through which interface it is drawn and why, and presents: a swap for its
// first frame, then copies where it shows by copy.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/window/SDLGLWindow.h"
#include "support/ScopedEnvironment.h"
#include "support/XvfbServer.h"

namespace ge {
namespace {

struct InterfaceCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> environment;
    bool displayHeld;  // a display connection held meanwhile, as the game holds one
    bool throughGLX;
    SDLGLWindow::BackBuffer backBuffer;
    const char* why;  // in what the window says of its interface
};

TEST(X11InterfaceTest, TheWindowIsDrawnThroughTheInterfaceItsDriverAndSettingsCallFor) {
    test::XvfbServer x;
    if (!x.started()) GTEST_SKIP() << x.problem();
    ASSERT_EQ(SDLGLWindow::videoDriver(), "") << "SDL's video is already started";
    using BackBuffer = SDLGLWindow::BackBuffer;
    const InterfaceCase cases[] = {
        {"no DRI3", {}, false, true, BackBuffer::SHOWN_BY_COPY, "the X server has no DRI3"},
        {"EGL forced, software driver",
         {{"SDL_VIDEO_X11_FORCE_EGL", "1"}},
         false,
         true,
         BackBuffer::SHOWN_BY_COPY,
         "EGL's driver here is a software one ("},
        {"EGL forced, software driver, display held",
         {{"SDL_VIDEO_X11_FORCE_EGL", "1"}, {"SDL_OPENGL_ES_DRIVER", "1"}},
         true,
         true,
         BackBuffer::SHOWN_BY_COPY,
         "EGL's driver here is a software one ("},
        {"EGL asked for", {{"GE_X11_PRESENT", "egl"}}, true, false, BackBuffer::PRESERVED, "GE_X11_PRESENT=egl"},
        {"GLX swapped asked for",
         {{"GE_X11_PRESENT", "glx-swap"}},
         false,
         true,
         BackBuffer::UNKNOWN,
         "GE_X11_PRESENT=glx-swap"},
        {"GLX copied asked for, over SDL's environment",
         {{"GE_X11_PRESENT", "glx-copy"}, {"SDL_VIDEO_X11_FORCE_EGL", "1"}},
         false,
         true,
         BackBuffer::SHOWN_BY_COPY,
         "GE_X11_PRESENT=glx-copy"},
    };
    test::ScopedEnvironment driver, display;
    driver.set("SDL_VIDEODRIVER", "x11");
    display.set("DISPLAY", x.display());
    for (const InterfaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<test::ScopedEnvironment>> environment;
        for (const auto& [name, value] : c.environment) {
            environment.push_back(std::make_unique<test::ScopedEnvironment>());
            environment.back()->set(name, value);
        }
        std::optional<DisplayConnection> held;
        if (c.displayHeld) held.emplace(false);
        SDLGLWindowConfig config;
        config.visible = false;
        std::unique_ptr<SDLGLWindow> window = SDLGLWindow::create(config);
        ASSERT_TRUE(window) << SDLGLWindow::lastFailure();
        EXPECT_EQ(SDLGLWindow::videoDriver(), "x11");
        EXPECT_EQ(window->drawsThroughGLX(), c.throughGLX) << window->x11Interface();
        EXPECT_NE(window->x11Interface().find(c.why), std::string::npos) << window->x11Interface();
        EXPECT_EQ(window->backBuffer(), c.backBuffer) << window->x11Interface();
        window->swapBuffers();
        window->swapBuffers();
        const SDLGLWindow::PresentCounts counts = window->presentCounts();
        EXPECT_EQ(counts.refused, 0);
        if (c.backBuffer == BackBuffer::SHOWN_BY_COPY) {
            EXPECT_EQ(counts.swaps, 1);
            EXPECT_EQ(counts.copies, 1);
            EXPECT_EQ(window->bufferAge(), 1) << "the copy keeps the frame";
        } else {
            EXPECT_EQ(counts.swaps, 2);
        }
    }
}

}  // namespace
}  // namespace ge
