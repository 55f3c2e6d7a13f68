// Each font the game names draws through the engine: the font files through
// the file-name lookup dictionary (TrueType labels), the player-name system
// font through its fontconfig alias (a system-font label).
#include <gtest/gtest.h>

#include <string>

#include "app/GameContext.h"
#include "files/FileUtils.h"
#include "files/FileUtilsApple.h"
#include "platform/linux/text/PangoTextRenderer.h"
#include "support/RenderTestSupport.h"
#include "text/Label.h"

namespace ge::test {
namespace {

class FontDrawTest : public RenderTest {
protected:
    void SetUp() override {
        FileUtilsApple::setResourceDirectory(GE_GAME_RESOURCE_DIR "/");
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        app::GameContext::loadFontMapping();
        scene = runScene();
    }
    void TearDown() override {
        RenderTest::TearDown();
        PangoTextRenderer::reset();
        FileUtils::destroyInstance();
        FileUtilsApple::setResourceDirectory("");
    }

    // Pixels the label lit, drawn white on black in the middle of the surface.
    int litPixels(Label* label) {
        label->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        scene->addChild(label);
        pass();
        int lit = 0;
        const std::vector<uint8_t> all = readAll();
        for (size_t i = 0; i < all.size(); i += 4) lit += all[i] > 128 ? 1 : 0;
        label->removeFromParent();
        return lit;
    }

    Scene* scene = nullptr;
};

TEST_F(FontDrawTest, EveryFontFileDrawsItsText) {
    const struct {
        const char* font;
        const char* text;
    } cases[] = {{"erasbd.ttf", "8+"},
                 {"LondrinaSolid-Regular.ttf", "Ou"},
                 {"QuorvelText.ttf", "Pe"},
                 {"QuorvelText-zh.ttf", "萌宠"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        Label* label = Label::createWithTTF(c.text, c.font, 24);
        ASSERT_NE(label, nullptr);
        EXPECT_GT(label->getContentSize().width, 10.0f);
        EXPECT_GT(litPixels(label), 30);
    }
}

TEST_F(FontDrawTest, PlayerNamesDrawInTheAliasedFamily) {
    EXPECT_EQ(PangoTextRenderer::matchedFamily("AppleSDGothicNeo-SemiBold"), "WenQuanYi Micro Hei");
    EXPECT_EQ(PangoTextRenderer::matchedFamily("Helvetica"), "DejaVu Sans");
    Label* label = Label::createWithSystemFont("玩家", "AppleSDGothicNeo-SemiBold", 24);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(litPixels(label), 30);
}

}  // namespace
}  // namespace ge::test
