// The window resized as a window manager resizes it while its border is
// dragged: every 10 to 50 ms, to random sizes from 400 x 400 to the screen's,
// growing and shrinking, while the menu animates and while a game is in
// progress, in an X11 window of an X server of the test's own. On every
// present path an X11 window has: GLX copying what changed, with and without
// memory shared with the X server (a remote server has none); GLX swapping a
// frame kept offscreen; EGL. The game lives through all of them, and after
// the last one the window shows, read back from the X server, what a whole
// redraw at that size shows, to the byte.
//
// Each screen gets GE_RESIZES resizes (60 by default; `make resize-test` runs
// 300) from the seed GE_RESIZE_SEED (7 by default), which the test prints.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "E2ETestSupport.h"
#include "WindowReader.h"
#include "director/Director.h"
#include "model/Board.h"
#include "platform/device/GEEAGLView.h"
#include "platform/device/GEES2Renderer.h"
#include "platform/linux/window/SDLGLWindow.h"
#include "platform/linux/window/X11ErrorCatcher.h"
#include "renderer/Renderer.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestHost.h"
#include "support/XvfbServer.h"

// Last: Xlib's macros would clash with names of the headers above.
#include <X11/Xlib.h>

namespace game_test {
namespace {

int resizeSetting(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
constexpr int kSmallest = 400;

struct Resize {
    int width, height;
    std::chrono::milliseconds after;  // the wait before it
};

// Resizes the window from a thread of its own over a connection of its own
// (xcb: nothing shared with the game's Xlib), each resize waited for, as a
// window manager resizes while a border is dragged.
class WindowResizer {
public:
    WindowResizer(const std::string& display, uint32_t window, std::vector<Resize> resizes)
        : _resizes(std::move(resizes)), _thread([this, display, window] { resize(display, window); }) {}
    ~WindowResizer() { _thread.join(); }
    WindowResizer(const WindowResizer&) = delete;
    WindowResizer& operator=(const WindowResizer&) = delete;

    bool done() const { return _done; }
    // How many resizes the X server took (all, unless the window went).
    int taken() const { return _taken; }

private:
    void resize(const std::string& display, uint32_t window) {
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        for (const Resize& r : _resizes) {
            if (xcb_connection_has_error(connection)) break;
            std::this_thread::sleep_for(r.after);
            const uint32_t size[] = {static_cast<uint32_t>(r.width), static_cast<uint32_t>(r.height)};
            const xcb_void_cookie_t cookie = xcb_configure_window_checked(
                connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            xcb_generic_error_t* error = xcb_request_check(connection, cookie);
            if (error) {
                std::free(error);
                break;
            }
            ++_taken;
        }
        xcb_disconnect(connection);
        _done = true;
    }

    const std::vector<Resize> _resizes;
    std::atomic<int> _taken{0};
    std::atomic<bool> _done{false};
    std::thread _thread;
};

// How many pixels differ in red, green or blue; -1 when the sizes differ.
int differingColours(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return -1;
    int differing = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) differing += std::memcmp(&a[i], &b[i], 3) != 0 ? 1 : 0;
    return differing;
}

// The X11 present paths, and how each is asked for.
struct PresentPath {
    const char* name;
    const char* present;  // GE_X11_PRESENT
    bool sharedMemory;    // whether the X server offers MIT-SHM
    // What the window must then be drawn through and shown by.
    bool throughGLX;
    ge::SDLGLWindow::BackBuffer backBuffer;
    bool keptFrame;
};

const PresentPath kPresentPaths[] = {
    {"GLXCopy", "glx-copy", true, true, ge::SDLGLWindow::BackBuffer::SHOWN_BY_COPY, false},
    {"GLXCopyWithoutSharedMemory", "glx-copy", false, true, ge::SDLGLWindow::BackBuffer::SHOWN_BY_COPY, false},
    {"GLXSwap", "glx-swap", true, true, ge::SDLGLWindow::BackBuffer::UNKNOWN, true},
    // Mesa's software EGL preserves the back buffer across its swaps.
    {"EGL", "egl", true, false, ge::SDLGLWindow::BackBuffer::PRESERVED, false},
};

class RapidResizeTest : public E2ETest, public ::testing::WithParamInterface<PresentPath> {
protected:
    ge::SDLGLWindow* window(const ScriptedRun& run) const { return run.host()->surface()->renderer()->context(); }

    // The resizes of one screen, from the test's random.
    std::vector<Resize> randomResizes(int count) {
        std::uniform_int_distribution<int> width(kSmallest, kScreenWidth), height(kSmallest, kScreenHeight);
        std::uniform_int_distribution<int> wait(10, 50);
        std::vector<Resize> resizes;
        for (int i = 0; i < count; ++i) {
            resizes.push_back({width(random), height(random), std::chrono::milliseconds(wait(random))});
        }
        return resizes;
    }

    // The game's frames go on (`turn`, each turn of the loop) while the
    // window is resized; then it must have the last size.
    void resizeWhile(ScriptedRun& run, const std::function<void()>& turn, const std::string& screen) {
        SCOPED_TRACE(screen);
        const std::vector<Resize> resizes = randomResizes(resizeSetting("GE_RESIZES", 60));
        {
            WindowResizer resizer(x.display(), static_cast<uint32_t>(xWindow), resizes);
            while (!resizer.done() && run.isRunning() && !HasFatalFailure()) turn();
            ASSERT_TRUE(run.isRunning());
            while (!resizer.done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_EQ(resizer.taken(), static_cast<int>(resizes.size())) << "the window went";
        }
        const int width = resizes.back().width, height = resizes.back().height;
        for (int i = 0; i < 500 && run.host()->surface()->getWidth() != width; ++i) {
            ASSERT_TRUE(run.run("frames 1\n")) << run.error();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(run.host()->surface()->getWidth(), width);
        ASSERT_EQ(run.host()->surface()->getHeight(), height);
        expectAWholeRedrawShown(run, width, height);
        const ge::SDLGLWindow::PresentCounts counts = window(run)->presentCounts();
        std::printf("%s, %s: %zu resizes; presents so far: %lld copies, %lld swaps, %lld refused\n", GetParam().name,
                    screen.c_str(), resizes.size(), counts.copies, counts.swaps, counts.refused);
    }

    // The frames go on, drawn where they changed; then, still, what the
    // window shows equals a frame drawn whole and shown, which equals what
    // the game drew.
    void expectAWholeRedrawShown(ScriptedRun& run, int width, int height) {
        ASSERT_TRUE(run.run("frames 10\n")) << run.error();
        ge::Director* director = ge::Director::getInstance();
        director->pause();
        ASSERT_TRUE(run.run("frames 2\n")) << run.error();
        waitForTheGamesRequests(run);
        const std::vector<uint8_t> shown = reader->read(xWindow, width, height);
        director->getRenderer()->redrawNextFrameInFull();
        ASSERT_TRUE(run.run("frames 1\n")) << run.error();
        waitForTheGamesRequests(run);
        const std::vector<uint8_t> whole = reader->read(xWindow, width, height);
        int drawnWidth = 0, drawnHeight = 0;
        const std::vector<uint8_t> drawn = run.frame(&drawnWidth, &drawnHeight);
        director->resume();
        EXPECT_EQ(differingColours(shown, whole), 0) << "pixels the window shows unlike a whole redraw"
                                                     << keepFailureFrame(run);
        EXPECT_EQ(differingColours(whole, drawn), 0) << "pixels of the whole redraw the window does not show";
    }

    // The window is read over a connection of the test's own, whose requests
    // the X server may take before it has read all of the game's last
    // present (a whole frame's image, which it reads in parts): the test
    // waits for the game's requests first, since no present of the game's
    // waits for the X server.
    void waitForTheGamesRequests(const ScriptedRun& run) const {
        XSync(ge::X11ErrorCatcher::displayOf(window(run)->sdlWindow()), False);
    }

    std::mt19937 random;
    ge::test::XvfbServer x{std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
                           GetParam().sharedMemory ? std::vector<std::string>{}
                                                   : std::vector<std::string>{"-extension", "MIT-SHM"}};
    std::unique_ptr<WindowReader> reader;
    unsigned long xWindow = 0;
};

TEST_P(RapidResizeTest, TheGameLivesThroughEveryResizeAndShowsTheWholeFrameAfter) {
    if (!x.started()) GTEST_SKIP() << x.problem();
    const unsigned seed = static_cast<unsigned>(resizeSetting("GE_RESIZE_SEED", 7));
    std::printf("%s: seed %u (GE_RESIZE_SEED)\n", GetParam().name, seed);
    random.seed(seed);
    ge::test::ScopedEnvironment driver, display, present;
    driver.set("SDL_VIDEODRIVER", "x11");
    display.set("DISPLAY", x.display());
    present.set("GE_X11_PRESENT", GetParam().present);
    reader = std::make_unique<WindowReader>(x.display());
    ASSERT_TRUE(reader->open());

    recordIntroSeen();
    ScriptedRun run({});
    ASSERT_TRUE(run.run("launch 511 682\n until MenuScene 60\n")) << run.error();
    const ge::GEEAGLView* surface = run.host()->surface();
    for (const ge::test::XvfbServer::Window& w : x.windows()) {
        const unsigned long id = std::stoul(w.id, nullptr, 16);
        if (reader->hasSize(id, surface->getWidth(), surface->getHeight())) xWindow = id;
    }
    ASSERT_NE(xWindow, 0u) << "the game's window is not on the display";
    // The path asked for is the one taken.
    ge::SDLGLWindow* context = window(run);
    ASSERT_EQ(context->drawsThroughGLX(), GetParam().throughGLX) << context->x11Interface();
    ASSERT_EQ(context->backBuffer(), GetParam().backBuffer) << context->x11Interface();
    ASSERT_EQ(run.host()->surface()->renderer()->keepsFrame(), GetParam().keptFrame);

    resizeWhile(
        run, [&] { ASSERT_TRUE(run.run("frames 1\n")) << run.error(); }, "the menu");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(run.run("button 1\n until ArenaScene 5\n button 2\n until GuideGameScene|GameScene 5\n"
                        " if GuideGameScene button 1\n until GameScene 5\n seed 5\n"))
        << run.error();
    // Turns played while the window changes under the taps: a tap that
    // misses its cell is a turn not played. Once the board is full the game
    // ends, and its frames go on.
    int turns = 0, failedTurns = 0;
    resizeWhile(
        run,
        [&] {
            const Board* playing = run.board();
            if (playing && playing->getEmptyGridCount() == 0) {
                ASSERT_TRUE(run.run("frames 1\n")) << run.error();
            } else if (run.run("play-turns 1\n")) {
                ++turns;
            } else {
                ++failedTurns;
                ASSERT_TRUE(run.run("frames 4\n")) << run.error();
            }
        },
        "a game");
    std::printf("%s: %d turns during the resizes (%d more that found no move)\n", GetParam().name, turns,
                failedTurns);
}

INSTANTIATE_TEST_SUITE_P(X11PresentPaths, RapidResizeTest, ::testing::ValuesIn(kPresentPaths),
                         [](const ::testing::TestParamInfo<PresentPath>& info) { return info.param.name; });

}  // namespace
}  // namespace game_test
