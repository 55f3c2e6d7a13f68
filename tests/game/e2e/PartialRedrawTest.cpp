// Frames drawn only where they changed look exactly as the same frames drawn
// in full: over a scripted run through every screen
// (tests/data/e2e/every_screen.script), each frame the renderer drew in
// rectangles is drawn again in full (overlays too) and the two compared to
// the byte, in the buffer drawn into: headless, and in an X11 window on a
// private Xvfb (the frame the window keeps), where what the window
// then shows, read back from the X server, must equal the frame too. The
// menu, the arena, the game screen still and the game screen during turns
// each have frames drawn in part, compared as they animate.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "E2ETestSupport.h"
#include "ScriptedRun.h"
#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "gl/GLFunctions.h"
#include "platform/GLView.h"
#include "platform/device/GEEAGLView.h"
#include "renderer/Renderer.h"
#include "scene/Scene.h"
#include "support/RendererTestAccess.h"
#include "support/ShellTestHost.h"
#include "support/XvfbServer.h"
#include "WindowReader.h"

namespace game_test {
namespace {

struct Tally {
    int partial = 0;
    int full = 0;
    int differing = 0;
};

// RGBA pixels, bottom row first, as GL reads them, into `pixels` (kept
// from frame to frame: a fresh frame-sized buffer each time cost more than
// the comparison).
void readFrame(int width, int height, std::vector<uint8_t>& pixels) {
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    ge::gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
    ge::gl().ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

// How many pixels differ, comparing the first `channels` bytes of each, and
// where.
std::string difference(const std::vector<uint8_t>& seen, const std::vector<uint8_t>& full, int width, int height,
                       std::size_t channels) {
    if (channels == 4 && seen == full) return {};
    int pixels = 0, x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (std::size_t i = 0; i + 3 < full.size() && i + 3 < seen.size(); i += 4) {
        if (std::memcmp(&full[i], &seen[i], channels) == 0) continue;
        ++pixels;
        const int x = static_cast<int>(i / 4) % width, y = static_cast<int>(i / 4) / width;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    if (pixels == 0 && seen.size() == full.size()) return {};
    return std::to_string(pixels) + " pixels differ in (" + std::to_string(x0) + ", " + std::to_string(y0) +
           ") - (" + std::to_string(x1) + ", " + std::to_string(y1) + ")";
}

class PartialRedrawTest : public E2ETest {
protected:
    // Runs every screen; `check` runs after each frame is drawn, before it
    // is shown, with the running screen's tally. Then `atTheEnd`.
    void runEveryScreen(const std::function<void(Tally&, const std::string& step)>& check,
                        const std::function<void()>& atTheEnd = {}) {
        std::string step;
        ScriptedRun::Options options;
        options.trace = [&step](int line, const std::string& text) { step = std::to_string(line) + ": " + text; };
        ScriptedRun run(options);
        const std::string script = readScript("every_screen.script");
        const std::size_t launchEnd = script.find("until LoadingScene");
        ASSERT_TRUE(run.run(script.substr(0, launchEnd))) << run.error();

        ge::Director* director = ge::Director::getInstance();
        surface = run.host()->surface();
        renderer = director->getRenderer();
        view = director->getOpenGLView();
        ASSERT_TRUE(ge::RendererTestAccess::isPartialRedraw(*renderer));
        width = static_cast<int>(view->getFrameSize().width);
        height = static_cast<int>(view->getFrameSize().height);
        auto* listener = director->getEventDispatcher()->addCustomEventListener(
            ge::Director::EVENT_AFTER_DRAW, [&](ge::EventCustom*) {
                ++frame;
                ge::Scene* scene = director->getRunningScene();
                std::string screen = scene ? typeid(*scene).name() : "none";
                // The game screen while the script plays turns, and still.
                if (screen.find("GameScene") != std::string::npos && screen.find("Guide") == std::string::npos) {
                    const bool turns = step.find("play-turns") != std::string::npos;
                    screen = turns ? "GameScene during turns" : "GameScene still";
                }
                check(byScreen[screen], step);
            });
        const bool ran = run.run(script.substr(launchEnd));
        director->getEventDispatcher()->removeEventListener(listener);
        if (atTheEnd) atTheEnd();
        ASSERT_TRUE(ran) << run.error();
    }

    void expectEveryFrameRight() {
        EXPECT_TRUE(firstDifference.empty()) << firstDifference;
        for (const auto& [screen, tally] : byScreen) {
            EXPECT_EQ(tally.differing, 0) << screen;
            std::printf("%s: %d frames drawn where they changed, %d in full\n", screen.c_str(), tally.partial,
                        tally.full);
        }
        // The check checked something: the menu, the arena and the game
        // screen, still and during turns, were drawn in part (the intro
        // video and the credits' scrolling text are drawn in full).
        for (const char* screen : {"MenuScene", "ArenaScene", "GameScene still", "GameScene during turns"}) {
            int partial = 0;
            for (const auto& [name, tally] : byScreen) {
                if (name.find(screen) != std::string::npos) partial += tally.partial;
            }
            EXPECT_GT(partial, 0) << screen;
        }
    }

    void noteDifference(Tally& tally, const std::string& found, const std::string& step) {
        if (found.empty()) return;
        ++tally.differing;
        if (firstDifference.empty()) {
            firstDifference = "frame " + std::to_string(frame) + " (step " + step + "): " + found + "; " +
                              std::to_string(ge::RendererTestAccess::lastFrameStats(*renderer).rects) + " rectangles";
        }
    }

    // The frame drawn in part, read back, against the same frame drawn
    // again in full (overlays too) in the same buffer and read back; that
    // is what the buffer holds after.
    const std::vector<uint8_t>& compareWithTheFrameInFull(Tally& tally, const std::string& step) {
        readFrame(width, height, partial);
        ge::RendererTestAccess::redrawLastFrameInFull(*renderer);
        view->setFrameDamage(true, {});
        view->drawOverlays();
        readFrame(width, height, full);
        noteDifference(tally, difference(partial, full, width, height, 4), step);
        return full;
    }

    std::map<std::string, Tally> byScreen;
    std::string firstDifference;
    int frame = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> partial, full;  // the last frame's two readings
    ge::Renderer* renderer = nullptr;
    ge::GLView* view = nullptr;
    ge::GEEAGLView* surface = nullptr;
};

TEST_F(PartialRedrawTest, EveryFrameDrawnWhereItChangedEqualsTheFrameDrawnInFull) {
    runEveryScreen([&](Tally& tally, const std::string& step) {
        if (ge::RendererTestAccess::lastFrameStats(*renderer).full) {
            ++tally.full;
            return;
        }
        ++tally.partial;
        compareWithTheFrameInFull(tally, step);
    });
    expectEveryFrameRight();
}

// The same in an X11 window, in the buffer the window draws into (on Mesa's
// software driver, its back buffer, copied to the window only where the
// frame changed); once the frame is shown (at the next frame, or at the
// end), what the window shows must equal it.
TEST_F(PartialRedrawTest, WhatAnX11WindowShowsEqualsTheFrameDrawnInFull) {
    ge::test::XvfbServer x;
    if (!x.started()) GTEST_SKIP() << x.problem();
    ge::test::ScopedEnvironment display, driver;
    display.set("DISPLAY", x.display());
    driver.set("SDL_VIDEODRIVER", "x11");
    WindowReader windowReader(x.display());
    ASSERT_TRUE(windowReader.open());

    unsigned long window = 0;
    Tally* pendingTally = nullptr;  // the frame last drawn in part, not yet shown
    std::vector<uint8_t> pendingFull;
    std::string pendingStep;
    // What the window shows settles once the X server has the swap's pixels:
    // read until it equals the frame, for a while.
    auto checkShown = [&]() {
        if (!pendingTally) return;
        std::string found;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            found = difference(windowReader.read(window, width, height), pendingFull, width, height, 3);
            if (found.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < until);
        noteDifference(*pendingTally, found.empty() ? found : "shown: " + found, pendingStep);
        pendingTally = nullptr;
    };
    runEveryScreen(
        [&](Tally& tally, const std::string& step) {
            if (window == 0) {
                // The one top-level window of the frame's size.
                for (const ge::test::XvfbServer::Window& w : x.windows()) {
                    const unsigned long id = std::stoul(w.id, nullptr, 16);
                    if (windowReader.hasSize(id, width, height)) window = id;
                }
                ASSERT_NE(window, 0u) << "the game's window is not on the display";
            }
            checkShown();
            if (ge::RendererTestAccess::lastFrameStats(*renderer).full) {
                ++tally.full;
                return;
            }
            ++tally.partial;
            if (renderer->isLastFrameUnchanged()) return;  // nothing new is shown
            const std::vector<ge::Rect>* damage = surface->frameDamage();
            ASSERT_NE(damage, nullptr);
            const std::vector<ge::Rect> rects = *damage;
            pendingFull = compareWithTheFrameInFull(tally, step);
            // Shown as the frame in part would be: where the window takes
            // only what changed, the rest must be what it showed before.
            view->setFrameDamage(false, rects);
            pendingTally = &tally;
            pendingStep = step;
        },
        [&] { checkShown(); });
    expectEveryFrameRight();
}

}  // namespace
}  // namespace game_test
