// The window resized while the game runs: the GL view follows the window's
// new size and fits the design resolution to it again, and the game goes on
// being played with the mouse at the new size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "E2ETestSupport.h"
#include "base/Director.h"
#include "platform/GLView.h"
#include "platform/device/GEEAGLView.h"
#include "support/ShellTestHost.h"

namespace game_test {
namespace {

class ResizeTest : public E2ETest {};

TEST_F(ResizeTest, TheGameFollowsTheWindowsNewSize) {
    ScriptedRun run({});
    ASSERT_TRUE(run.run("launch 240 426\n until MenuScene 60\n")) << run.error();
    const struct {
        int width, height;
    } sizes[] = {{300, 400}, {360, 640}, {420, 300}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        ASSERT_TRUE(run.run("resize " + std::to_string(size.width) + " " + std::to_string(size.height) +
                            "\n frames 2\n"))
            << run.error();
        ge::GLView* view = ge::Director::getInstance()->getOpenGLView();
        const float scale = run.host()->surface()->getContentScaleFactor();
        EXPECT_FLOAT_EQ(view->getFrameSize().width, size.width * scale);
        EXPECT_FLOAT_EQ(view->getFrameSize().height, size.height * scale);
        // No border: the design fills the window along its longer fit.
        const float fit = std::max(size.width * scale / 1022.0f, size.height * scale / 1363.0f);
        EXPECT_FLOAT_EQ(view->getScaleX(), fit);
    }
    // Played at the last size: the arena's sign and the start button.
    EXPECT_TRUE(run.run("button 1\n until ArenaScene 5\n button 2\n until GuideGameScene|GameScene 5\n"))
        << run.error();
}

}  // namespace
}  // namespace game_test
