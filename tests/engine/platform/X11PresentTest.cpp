// The presents of an X11 window, on an X server of the test's own (Xvfb:
// Mesa's software drivers), with and without memory shared with it
// (MIT-SHM, which a remote server does not offer): the round trips to the
// server each present path waits for, and a present the server refuses,
// caught without one and answered by a frame drawn whole. The errors of a
// present's requests are its own; those of other requests keep their
// handling, whatever the order the catchers end in.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "XRoundTrips.h"
#include "gl/GLFunctions.h"
#include "platform/linux/window/SDLGLWindow.h"
#include "platform/linux/window/X11ErrorTrap.h"
#include "platform/linux/window/X11PresentErrors.h"
#include "support/ScopedEnvironment.h"
#include "support/XvfbServer.h"

// Last: Xlib's macros would clash with names of the headers above.
#include <X11/Xlib.h>

namespace ge {
namespace {

using BackBuffer = SDLGLWindow::BackBuffer;

// A window asked where to present, on an X server with or without shared
// memory.
struct PresentPath {
    const char* name;
    const char* present;  // GE_X11_PRESENT
    bool sharedMemory;
    BackBuffer backBuffer;
    // Round trips a present may wait for: Mesa's software put through
    // shared memory waits for the X server once a box (the memory is
    // written again by the next frame); nothing else may.
    long long roundTrips;
};

std::unique_ptr<test::XvfbServer> xServer(bool sharedMemory) {
    return std::make_unique<test::XvfbServer>(
        "640x480x24", sharedMemory ? std::vector<std::string>{} : std::vector<std::string>{"-extension", "MIT-SHM"});
}

// Xlib's error handler while it lives, set before SDL's video starts (SDL's
// own handler hands it what it does not take): it keeps the serials of the
// errors it is given, which would otherwise end the process.
class ErrorsLeftOver {
public:
    ErrorsLeftOver() : _before(XSetErrorHandler(&ErrorsLeftOver::keep)) { serials().clear(); }
    ~ErrorsLeftOver() { XSetErrorHandler(_before); }
    ErrorsLeftOver(const ErrorsLeftOver&) = delete;
    ErrorsLeftOver& operator=(const ErrorsLeftOver&) = delete;

    static std::vector<unsigned long>& serials() {
        static std::vector<unsigned long> kept;
        return kept;
    }

private:
    static int keep(Display*, XErrorEvent* error) {
        serials().push_back(error->serial);
        return 0;
    }
    XErrorHandler _before;
};

// The window of an X server of the test's own, on the path asked for.
class PathWindow {
public:
    explicit PathWindow(const PresentPath& path, bool visible = false) : _x(xServer(path.sharedMemory)) {
        if (!_x->started()) return;
        _driver.set("SDL_VIDEODRIVER", "x11");
        _display.set("DISPLAY", _x->display());
        _present.set("GE_X11_PRESENT", path.present);
        SDLGLWindowConfig config;
        config.visible = visible;
        window = SDLGLWindow::create(config);
    }
    ~PathWindow() { window.reset(); }
    PathWindow(const PathWindow&) = delete;
    PathWindow& operator=(const PathWindow&) = delete;

    bool started() const { return _x->started(); }
    const std::string& problem() const { return _x->problem(); }
    const std::string& display() const { return _x->display(); }

    // A frame drawn and presented with `damage`; the round trips it waited
    // for from asking the buffer's age to the end of its present.
    long long frame(const std::vector<int>& damage, float red = 0.25f) {
        gl().ClearColor(red, 0.5f, 0.75f, 1.0f);
        gl().Clear(GL_COLOR_BUFFER_BIT);
        const long long before = test::xRoundTrips();
        window->bufferAge();
        window->setSwapDamage(damage);
        window->swapBuffers();
        return test::xRoundTrips() - before;
    }

    // The X window SDL made; 0 where SDL cannot tell it.
    uint32_t x11Window() const {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window->sdlWindow()), &info)) return 0;
        return static_cast<uint32_t>(info.info.x11.window);
    }

    std::unique_ptr<SDLGLWindow> window;

private:
    std::unique_ptr<test::XvfbServer> _x;
    test::ScopedEnvironment _driver, _display, _present;
};

const std::vector<int> kOneBox = {16, 16, 64, 48};

// Every present path of an X11 window.
const PresentPath kEveryPath[] = {
    {"EGL", "egl", true, BackBuffer::PRESERVED, 0},
    {"EGL without shared memory", "egl", false, BackBuffer::PRESERVED, 0},
    {"GLX copy", "glx-copy", true, BackBuffer::SHOWN_BY_COPY, 1},
    {"GLX copy without shared memory", "glx-copy", false, BackBuffer::SHOWN_BY_COPY, 0},
    {"GLX swap", "glx-swap", true, BackBuffer::UNKNOWN, 1},
    {"GLX swap without shared memory", "glx-swap", false, BackBuffer::UNKNOWN, 0},
};

TEST(X11PresentTest, APresentWaitsForTheXServerOnlyWhereItsCopyThroughSharedMemoryDoes) {
    ASSERT_EQ(SDLGLWindow::videoDriver(), "") << "SDL's video is already started";
    for (const PresentPath& path : kEveryPath) {
        SCOPED_TRACE(path.name);
        PathWindow x(path);
        if (!x.started()) GTEST_SKIP() << x.problem();
        ASSERT_TRUE(x.window) << SDLGLWindow::lastFailure();
        ASSERT_EQ(x.window->backBuffer(), path.backBuffer) << x.window->x11Interface();
        // The count sees Xlib's waits.
        const long long beforeSync = test::xRoundTrips();
        XSync(X11ErrorCatcher::displayOf(x.window->sdlWindow()), False);
        ASSERT_EQ(test::xRoundTrips() - beforeSync, 1);

        x.frame({});  // the first: swapped, whole
        constexpr int kPresents = 20;
        long long most = 0, all = 0;
        for (int i = 0; i < kPresents; ++i) {
            const long long waited = x.frame(kOneBox);
            most = std::max(most, waited);
            all += waited;
        }
        std::printf("%s: %lld round trips in %d presents of one box (at most %lld in one)\n", path.name, all, kPresents,
                    most);
        EXPECT_LE(most, path.roundTrips);
        const SDLGLWindow::PresentCounts counts = x.window->presentCounts();
        EXPECT_EQ(counts.refused, 0);
        EXPECT_EQ(counts.copies, path.backBuffer == BackBuffer::SHOWN_BY_COPY ? kPresents : 0);
    }
}

// The red of one pixel of the window as the X server holds it, read over a
// connection of the test's own; -1 when it cannot be read.
int redShown(xcb_connection_t* connection, uint32_t window, int x, int y) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      1, 1, ~0u),
        nullptr);
    if (!image) return -1;
    // 24 bits deep in 32: blue, green, red, unused.
    const int red = xcb_get_image_data_length(image) >= 4 ? xcb_get_image_data(image)[2] : -1;
    std::free(image);
    return red;
}

// Waits up to two seconds, touching nothing of the game's, until the X
// server shows `red` at the pixel; the red last seen.
int redShownWithin(xcb_connection_t* connection, uint32_t window, int x, int y, int red) {
    int seen = -1;
    for (int i = 0; i < 200 && (seen = redShown(connection, window, x, y)) != red; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return seen;
}

// A present is sent to the X server as it ends: the frame a game draws last
// before it goes still is shown without a next frame or anything else on
// its connection to carry it.
TEST(X11PresentTest, APresentIsShownWithoutANextFrame) {
    ASSERT_EQ(SDLGLWindow::videoDriver(), "") << "SDL's video is already started";
    for (const PresentPath& path : kEveryPath) {
        SCOPED_TRACE(path.name);
        PathWindow x(path, true);
        if (!x.started()) GTEST_SKIP() << x.problem();
        ASSERT_TRUE(x.window) << SDLGLWindow::lastFailure();
        ASSERT_EQ(x.window->backBuffer(), path.backBuffer) << x.window->x11Interface();
        const uint32_t window = x.x11Window();
        ASSERT_NE(window, 0u) << SDL_GetError();
        xcb_connection_t* reader = xcb_connect(x.display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(reader));
        // A box small enough to wait in the connection's queue. Inside it,
        // from the frame's lower left corner:
        const std::vector<int> box = {16, 16, 8, 8};
        const int insideX = box[0] + box[2] / 2;
        const int insideY = x.window->heightInPixels() - (box[1] + box[3] / 2);

        x.frame({}, 1.0f);  // whole
        EXPECT_EQ(redShownWithin(reader, window, insideX, insideY, 255), 255) << "the whole frame is not shown";
        x.frame(box, 0.0f);  // the box alone
        EXPECT_EQ(redShownWithin(reader, window, insideX, insideY, 0), 0) << "the box is not shown";
        xcb_disconnect(reader);
    }
}

// The pixels of the window as the X server holds them that are not of the
// colour (red, green, blue, each within 2); -1 when they cannot be read.
long pixelsUnlike(xcb_connection_t* connection, uint32_t window, int width, int height, const uint8_t (&rgb)[3]) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), ~0u),
        nullptr);
    if (!image) return -1;
    const uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    long unlike = length == width * height * 4 ? 0 : -1;
    // 24 bits deep in 32: blue, green, red, unused.
    for (int i = 0; unlike >= 0 && i + 3 < length; i += 4) {
        const bool same = std::abs(data[i + 2] - rgb[0]) <= 2 && std::abs(data[i + 1] - rgb[1]) <= 2 &&
                          std::abs(data[i] - rgb[2]) <= 2;
        unlike += !same;
    }
    std::free(image);
    return unlike;
}

// Another client resizes the window between two frames, unseen by the game
// (it reads no event meanwhile): the next frame is drawn whole, and the
// window shows it with no black area, at every size of a short random
// series; once the window kept its size, a frame is drawn in part again.
// EGL's paths: the driver's back buffer takes the window's size anew at the
// frame's first drawing, blank. (GLX's copy keeps its buffer at the size of
// its last swap until it swaps.)
TEST(X11PresentTest, AResizeTheGameHasNotSeenSendsTheNextFrameWhole) {
    ASSERT_EQ(SDLGLWindow::videoDriver(), "") << "SDL's video is already started";
    std::mt19937 random(75);
    std::uniform_int_distribution<int> width(120, 600), height(90, 440);
    for (const PresentPath& path : kEveryPath) {
        if (std::string(path.present) != "egl") continue;
        SCOPED_TRACE(path.name);
        PathWindow x(path, true);
        if (!x.started()) GTEST_SKIP() << x.problem();
        ASSERT_TRUE(x.window) << SDLGLWindow::lastFailure();
        ASSERT_EQ(x.window->backBuffer(), path.backBuffer) << x.window->x11Interface();
        const uint32_t window = x.x11Window();
        ASSERT_NE(window, 0u) << SDL_GetError();
        xcb_connection_t* other = xcb_connect(x.display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(other));

        // A frame as a game draws it: whole where the back buffer's content
        // is unknown, else the one box that changed; its age.
        auto frame = [&](const uint8_t (&rgb)[3]) {
            const int age = x.window->bufferAge();
            gl().ClearColor(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
            if (age != 0) {
                gl().Enable(GL_SCISSOR_TEST);
                gl().Scissor(kOneBox[0], kOneBox[1], kOneBox[2], kOneBox[3]);
            }
            gl().Clear(GL_COLOR_BUFFER_BIT);
            gl().Disable(GL_SCISSOR_TEST);
            x.window->setSwapDamage(age != 0 ? kOneBox : std::vector<int>{});
            x.window->swapBuffers();
            return age;
        };
        const uint8_t first[3] = {40, 40, 200};
        frame(first);
        SDL_PumpEvents();
        for (int step = 0; step < 5; ++step) {
            const int w = width(random), h = height(random);
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            // At the screen's corner, so that the whole of it can be read.
            const uint32_t place[] = {0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
            xcb_configure_window(other, window,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 place);
            std::free(xcb_get_geometry_reply(other, xcb_get_geometry(other, window), nullptr));

            const uint8_t colour[3] = {static_cast<uint8_t>(60 + 30 * step), 200, static_cast<uint8_t>(20 * step)};
            EXPECT_EQ(frame(colour), 0) << "drawn in part after a resize";
            long unlike = -1;
            for (int i = 0; i < 200 && (unlike = pixelsUnlike(other, window, w, h, colour)) != 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_EQ(unlike, 0) << "pixels of the window not of the frame drawn whole";

            // The game reads the resize: a frame whole for it, then in part.
            SDL_PumpEvents();
            frame(colour);
            EXPECT_GT(frame(colour), 0) << "drawn whole with the size held";
        }
        xcb_disconnect(other);
    }
}

// The X window under the game is destroyed by another client, and the
// server refuses the presents to it that follow (on the GLX paths: Mesa's
// EGL sets the errors of its swap aside itself).
TEST(X11PresentTest, APresentTheXServerRefusesIsAnsweredByAWholeFrameWithoutARoundTrip) {
    const PresentPath paths[] = {
        {"GLX copy", "glx-copy", true, BackBuffer::SHOWN_BY_COPY, 1},
        {"GLX copy without shared memory", "glx-copy", false, BackBuffer::SHOWN_BY_COPY, 0},
    };
    ASSERT_EQ(SDLGLWindow::videoDriver(), "") << "SDL's video is already started";
    for (const PresentPath& path : paths) {
        SCOPED_TRACE(path.name);
        // The requests to the destroyed window that no present sends (SDL's
        // own, as it closes it) end here.
        ErrorsLeftOver leftOver;
        PathWindow x(path);
        if (!x.started()) GTEST_SKIP() << x.problem();
        ASSERT_TRUE(x.window) << SDLGLWindow::lastFailure();
        ASSERT_EQ(x.window->backBuffer(), path.backBuffer) << x.window->x11Interface();
        x.frame({});
        x.frame(kOneBox);
        ASSERT_EQ(x.window->bufferAge(), 1);

        const uint32_t window = x.x11Window();
        ASSERT_NE(window, 0u) << SDL_GetError();
        xcb_connection_t* other = xcb_connect(x.display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(other));
        xcb_generic_error_t* error = xcb_request_check(
            other, xcb_destroy_window_checked(other, window));
        EXPECT_EQ(error, nullptr);
        std::free(error);
        xcb_disconnect(other);

        // Nothing drawn meanwhile: the driver would ask the window's size.
        const long long before = test::xRoundTrips();
        x.window->setSwapDamage(kOneBox);
        x.window->swapBuffers();
        int age = 1;
        for (int i = 0; i < 200 && age != 0; ++i) {
            age = x.window->bufferAge();
            if (age != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_LE(test::xRoundTrips() - before, path.roundTrips);
        EXPECT_EQ(age, 0) << "the frame after a refused present is drawn whole";
        EXPECT_EQ(x.window->presentCounts().refused, 1);
        const long long swaps = x.window->presentCounts().swaps;
        x.window->swapBuffers();
        EXPECT_EQ(x.window->presentCounts().swaps, swaps + 1) << "the present after a refused one swaps";
        x.window.reset();
    }
}

// A window the X server does not have: a request naming it fails
// (BadWindow).
constexpr Window kNoWindow = 0x7fffff;

// Waits (without a round trip) until the present's error has come; empty
// when none came within two seconds.
std::string refusalWithin(X11PresentErrors& errors) {
    for (int i = 0; i < 200; ++i) {
        const std::string refusal = errors.refusal();
        if (!refusal.empty()) return refusal;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

TEST(X11PresentTest, AnErrorIsThePresentsWhoseRequestFailedAndOnlyThen) {
    test::XvfbServer x("320x240x24");
    if (!x.started()) GTEST_SKIP() << x.problem();
    Display* display = XOpenDisplay(x.display().c_str());
    ASSERT_NE(display, nullptr);
    ErrorsLeftOver leftOver;
    {
        X11PresentErrors errors(display);
        const long long before = test::xRoundTrips();
        errors.presentStarts();
        XMapWindow(display, kNoWindow);
        errors.presentEnded();
        const unsigned long between = NextRequest(display);
        XMapWindow(display, kNoWindow);  // not a present's
        XFlush(display);
        errors.presentStarts();
        XNoOp(display);
        errors.presentEnded();
        const std::string refusal = refusalWithin(errors);
        EXPECT_EQ(test::xRoundTrips() - before, 0);
        EXPECT_NE(refusal.find("BadWindow"), std::string::npos) << refusal;
        XSync(display, False);
        EXPECT_EQ(errors.refusal(), "") << "each error is told once";
        EXPECT_EQ(ErrorsLeftOver::serials(), std::vector<unsigned long>{between});

        // An error of a present read within the next one is still its own.
        errors.presentStarts();
        XMapWindow(display, kNoWindow);
        errors.presentEnded();
        errors.presentStarts();
        XSync(display, False);
        errors.presentEnded();
        EXPECT_NE(errors.refusal(), "");
    }
    // With the catcher gone, the errors go where they went before.
    XMapWindow(display, kNoWindow);
    XSync(display, False);
    EXPECT_EQ(ErrorsLeftOver::serials().size(), 2u);
    XCloseDisplay(display);
}

TEST(X11PresentTest, CatchersEndInAnyOrderAndTheHandlerBeforeThemComesBack) {
    test::XvfbServer x("320x240x24");
    if (!x.started()) GTEST_SKIP() << x.problem();
    Display* display = XOpenDisplay(x.display().c_str());
    ASSERT_NE(display, nullptr);
    ErrorsLeftOver leftOver;
    auto errors = std::make_unique<X11PresentErrors>(display);
    {
        X11ErrorTrap trap(display);
        errors.reset();  // the first made ends first
        XMapWindow(display, kNoWindow);
        EXPECT_TRUE(trap.failed());
        EXPECT_NE(trap.error().find("BadWindow"), std::string::npos) << trap.error();
    }
    XMapWindow(display, kNoWindow);
    XSync(display, False);
    EXPECT_EQ(ErrorsLeftOver::serials().size(), 1u);
    XCloseDisplay(display);
}

}  // namespace
}  // namespace ge
