// The interface an X11 window is drawn through, chosen from what draws
// behind GLX and EGL: the choice over each case of what is known, and on an
// X server of the test's own (Xvfb: no DRI3, Mesa's software drivers): GLX,
// whose copy shows only what changed, also where SDL's environment forces
// EGL (as on a server with DRI3), because EGL's renderer is found a software
// one and the window is made again through GLX; GE_X11_PRESENT names a path
// and outranks the rest. Each window says through which interface it is
// drawn, what draws behind it and why, and presents: a swap for its first
// frame, then copies where it shows by copy.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/window/SDLGLWindow.h"
#include "platform/linux/window/X11Interface.h"
#include "support/ScopedEnvironment.h"
#include "support/XvfbServer.h"

namespace ge {
namespace {

struct ChoiceCase {
    const char* name;
    X11InterfaceFacts facts;
    GLInterface interface;
    bool settled;
};

TEST(X11InterfaceTest, TheInterfaceWhoseRendererDrawsInHardwareIsKeptWithOrWithoutDRI3) {
    constexpr auto UNKNOWN = RendererKind::UNKNOWN, HARDWARE = RendererKind::HARDWARE,
                   SOFTWARE = RendererKind::SOFTWARE;
    constexpr auto GLX = GLInterface::GLX, EGL = GLInterface::EGL;
    constexpr auto CHOSEN = X11Present::CHOSEN;
    const ChoiceCase cases[] = {
        // Nothing seen: a first guess by DRI3.
        {"DRI3, nothing seen", {CHOSEN, true, UNKNOWN, UNKNOWN}, EGL, false},
        {"no DRI3, nothing seen", {CHOSEN, false, UNKNOWN, UNKNOWN}, GLX, false},
        // A GPU's X server with DRI3.
        {"DRI3, EGL in hardware", {CHOSEN, true, UNKNOWN, HARDWARE}, EGL, true},
        {"DRI3, GLX in hardware", {CHOSEN, true, HARDWARE, UNKNOWN}, GLX, true},
        // A GPU's X server without DRI3 (DRI2 alone, a vendor's driver).
        {"no DRI3, GLX in hardware", {CHOSEN, false, HARDWARE, UNKNOWN}, GLX, true},
        {"no DRI3, EGL in hardware", {CHOSEN, false, UNKNOWN, HARDWARE}, EGL, true},
        {"no DRI3, GLX in software, EGL in hardware", {CHOSEN, false, SOFTWARE, HARDWARE}, EGL, true},
        {"DRI3, EGL in software, GLX in hardware", {CHOSEN, true, HARDWARE, SOFTWARE}, GLX, true},
        {"both in hardware", {CHOSEN, false, HARDWARE, HARDWARE}, EGL, true},
        // Software: GLX's copy, through memory shared with the server.
        {"DRI3, EGL in software", {CHOSEN, true, UNKNOWN, SOFTWARE}, GLX, true},
        {"no DRI3, EGL in software", {CHOSEN, false, UNKNOWN, SOFTWARE}, GLX, true},
        {"no DRI3, GLX in software", {CHOSEN, false, SOFTWARE, UNKNOWN}, GLX, true},
        {"DRI3, GLX in software: EGL tried", {CHOSEN, true, SOFTWARE, UNKNOWN}, EGL, true},
        {"DRI3, both in software", {CHOSEN, true, SOFTWARE, SOFTWARE}, GLX, true},
        // GE_X11_PRESENT outranks what draws.
        {"EGL asked, GLX in hardware", {X11Present::EGL, false, HARDWARE, SOFTWARE}, EGL, true},
        {"GLX copy asked, EGL in hardware", {X11Present::GLX_COPY, true, UNKNOWN, HARDWARE}, GLX, true},
        {"GLX swap asked, nothing seen", {X11Present::GLX_SWAP, true, UNKNOWN, UNKNOWN}, GLX, true},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const X11InterfaceChoice choice = chooseX11Interface(c.facts);
        EXPECT_EQ(choice.interface, c.interface);
        EXPECT_EQ(choice.settled, c.settled);
    }
}

struct InterfaceCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> environment;
    bool displayHeld;  // a display connection held meanwhile, as the game holds one
    bool throughGLX;
    SDLGLWindow::BackBuffer backBuffer;
    std::vector<const char*> says;  // in what the window says of its interface
};

TEST(X11InterfaceTest, TheWindowIsDrawnThroughTheInterfaceItsDriverAndSettingsCallFor) {
    test::XvfbServer x;
    if (!x.started()) GTEST_SKIP() << x.problem();
    ASSERT_EQ(SDLGLWindow::videoDriver(), "") << "SDL's video is already started";
    using BackBuffer = SDLGLWindow::BackBuffer;
    const char* kGLXInSoftware = "drawn through GLX, whose renderer (llvmpipe";
    const char* kNoDRI3 = "draws in software, on an X server without DRI3";
    const InterfaceCase cases[] = {
        {"no DRI3",
         {},
         false,
         true,
         BackBuffer::SHOWN_BY_COPY,
         {kGLXInSoftware, kNoDRI3, ": EGL would draw in software too, and its swap sends each frame"}},
        {"EGL forced, software driver",
         {{"SDL_VIDEO_X11_FORCE_EGL", "1"}},
         false,
         true,
         BackBuffer::SHOWN_BY_COPY,
         {kGLXInSoftware, kNoDRI3, ": EGL's renderer here draws in software too (llvmpipe"}},
        {"EGL forced, software driver, display held",
         {{"SDL_VIDEO_X11_FORCE_EGL", "1"}, {"SDL_OPENGL_ES_DRIVER", "1"}},
         true,
         true,
         BackBuffer::SHOWN_BY_COPY,
         {kGLXInSoftware, kNoDRI3, ": EGL's renderer here draws in software too (llvmpipe"}},
        {"EGL asked for",
         {{"GE_X11_PRESENT", "egl"}},
         true,
         false,
         BackBuffer::PRESERVED,
         {"drawn through EGL, whose renderer (llvmpipe", kNoDRI3, ", as GE_X11_PRESENT=egl asks"}},
        {"GLX swapped asked for",
         {{"GE_X11_PRESENT", "glx-swap"}},
         false,
         true,
         BackBuffer::UNKNOWN,
         {kGLXInSoftware, kNoDRI3, ", as GE_X11_PRESENT=glx-swap asks"}},
        {"GLX copied asked for, over SDL's environment",
         {{"GE_X11_PRESENT", "glx-copy"}, {"SDL_VIDEO_X11_FORCE_EGL", "1"}},
         false,
         true,
         BackBuffer::SHOWN_BY_COPY,
         {kGLXInSoftware, kNoDRI3, ", as GE_X11_PRESENT=glx-copy asks"}},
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
        for (const char* said : c.says) {
            EXPECT_NE(window->x11Interface().find(said), std::string::npos) << window->x11Interface();
        }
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
