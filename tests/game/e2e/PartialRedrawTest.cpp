// Frames drawn only where they changed look exactly as the same frames drawn
// in full: over a scripted run through every screen
// (tests/data/e2e/every_screen.script), each frame the renderer drew in
// rectangles is read back with the overlays over it, drawn again in full
// (overlays too) and read back again; the two must be equal to the byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "E2ETestSupport.h"
#include "ScriptedRun.h"
#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "gl/GLFunctions.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "scene/Scene.h"
#include "support/RendererTestAccess.h"

namespace game_test {
namespace {

class PartialRedrawTest : public E2ETest {};

std::vector<uint8_t> readFrame(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    ge::gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
    ge::gl().ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST_F(PartialRedrawTest, EveryFrameDrawnWhereItChangedEqualsTheFrameDrawnInFull) {
    struct Tally {
        int partial = 0;
        int full = 0;
        int differing = 0;
    };
    std::map<std::string, Tally> byScreen;
    std::string firstDifference;
    int frame = 0;

    std::string step;
    ScriptedRun::Options options;
    options.trace = [&step](int line, const std::string& text) { step = std::to_string(line) + ": " + text; };
    ScriptedRun run(options);
    const std::string script = readScript("every_screen.script");
    const std::size_t launchEnd = script.find("until LoadingScene");
    ASSERT_TRUE(run.run(script.substr(0, launchEnd))) << run.error();

    ge::Director* director = ge::Director::getInstance();
    ge::Renderer* renderer = director->getRenderer();
    ASSERT_TRUE(ge::RendererTestAccess::isPartialRedraw(*renderer));
    auto* listener = director->getEventDispatcher()->addCustomEventListener(
        ge::Director::EVENT_AFTER_DRAW, [&](ge::EventCustom*) {
            ++frame;
            ge::Scene* scene = director->getRunningScene();
            Tally& tally = byScreen[scene ? typeid(*scene).name() : "none"];
            if (ge::RendererTestAccess::lastFrameStats(*renderer).full) {
                ++tally.full;
                return;
            }
            ++tally.partial;
            const ge::Size size = director->getOpenGLView()->getFrameSize();
            const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
            const std::vector<uint8_t> partial = readFrame(width, height);
            ge::RendererTestAccess::redrawLastFrameInFull(*renderer);
            director->getOpenGLView()->setFrameDamage(true, {});
            director->getOpenGLView()->drawOverlays();
            const std::vector<uint8_t> full = readFrame(width, height);
            if (partial != full) {
                ++tally.differing;
                if (firstDifference.empty()) {
                    int pixels = 0, x0 = width, y0 = height, x1 = -1, y1 = -1;
                    for (std::size_t i = 0; i < full.size(); i += 4) {
                        if (std::memcmp(&full[i], &partial[i], 4) == 0) continue;
                        ++pixels;
                        const int x = static_cast<int>(i / 4) % width, y = static_cast<int>(i / 4) / width;
                        x0 = std::min(x0, x);
                        y0 = std::min(y0, y);
                        x1 = std::max(x1, x);
                        y1 = std::max(y1, y);
                    }
                    firstDifference = "frame " + std::to_string(frame) + " (step " + step + "): " +
                                      std::to_string(pixels) + " pixels differ in (" + std::to_string(x0) + ", " +
                                      std::to_string(y0) + ") - (" + std::to_string(x1) + ", " + std::to_string(y1) +
                                      "); " +
                                      std::to_string(ge::RendererTestAccess::lastFrameStats(*renderer).rects) +
                                      " rectangles";
                }
            }
        });
    const bool ran = run.run(script.substr(launchEnd));
    director->getEventDispatcher()->removeEventListener(listener);
    ASSERT_TRUE(ran) << run.error();

    EXPECT_TRUE(firstDifference.empty()) << firstDifference;
    for (const auto& [screen, tally] : byScreen) {
        EXPECT_EQ(tally.differing, 0) << screen;
        std::printf("%s: %d frames drawn where they changed, %d in full\n", screen.c_str(), tally.partial, tally.full);
    }
    // The check checked something: the menu, the arena and the game screen
    // were drawn in part (the intro video and the credits' scrolling text
    // are drawn in full).
    for (const char* screen : {"MenuScene", "ArenaScene", "GameScene"}) {
        int partial = 0;
        for (const auto& [name, tally] : byScreen) {
            if (name.find(screen) != std::string::npos) partial += tally.partial;
        }
        EXPECT_GT(partial, 0) << screen;
    }
}

}  // namespace
}  // namespace game_test
