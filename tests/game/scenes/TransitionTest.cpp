// Scene changes: the television transition's timing on the manual clock, its
// pictures at chosen frames, the flow of the go-to and back operations, and a
// change asked for while one runs.
#include <gtest/gtest.h>

#include "ReferenceScreenshot.h"
#include "ScreenTestSupport.h"
#include "TestScreens.h"
#include "director/Director.h"
#include "scene/Layer.h"

namespace scene_test {
namespace {

const ge::Color4B kRed(200, 40, 40, 255);
const ge::Color4B kBlue(30, 60, 210, 255);

class TransitionTest : public game_test::ScreenTest {
protected:
    void TearDown() override {
        BaseScene::clearRegistrations();
        ScreenTest::TearDown();
    }

    // The menu is a blue screen; counts how many were made.
    void registerBlueMenu() {
        BaseScene::setScreen(
            GameScreen::MENU,
            [this] {
                ++made;
                blue = ColourScreen::create(kBlue);
                return blue;
            },
            [](const BaseScene*) { return false; });
    }
    ColourScreen* running() const { return dynamic_cast<ColourScreen*>(director->getRunningScene()); }

    // Frames until the running screen is no longer changing (without snow a
    // change takes a few frames).
    void settle() {
        for (int i = 0; i < 10; ++i) {
            frame();
            auto* scene = dynamic_cast<BaseScene*>(director->getRunningScene());
            if (scene && !scene->isChangingScene()) return;
        }
        ADD_FAILURE() << "the change did not end";
    }
    // Frames of 1/20 s.
    void steps(int n) { run(n * 0.05f, 0.05f); }

    int made = 0;
    ColourScreen* blue = nullptr;
};

bool allPixels(const std::vector<uint8_t>& rgba, const ge::Color4B& colour) {
    for (size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i] != colour.r || rgba[i + 1] != colour.g || rgba[i + 2] != colour.b) return false;
    }
    return true;
}

TEST_F(TransitionTest, OutgoingStaticLastsFourTenthsAndIncomingEightTenths) {
    loadSheets({"tv"});
    registerBlueMenu();
    ColourScreen* red = runScreen(ColourScreen::create(kRed));
    red->goMenu();
    EXPECT_EQ(sounds.effects, std::vector<std::string>{"TV_0.mp3"}) << "the sound starts with the static";
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(red->isChangingScene());

    steps(7);  // 0.35 s
    EXPECT_EQ(running(), red);
    steps(2);  // 0.45 s
    ASSERT_EQ(running(), blue) << "replaced once the outgoing static ended";
    EXPECT_TRUE(blue->isChangingScene());
    EXPECT_EQ(blue->getTopLayer()->getChildrenCount(), 1) << "the incoming snow";

    steps(14);  // 0.4 s + 0.75 s
    EXPECT_EQ(blue->finished, 0);
    steps(3);  // 0.4 s + 0.9 s
    EXPECT_EQ(blue->finished, 1);
    EXPECT_FALSE(blue->isChangingScene());
    EXPECT_EQ(blue->getTopLayer()->getChildrenCount(), 0) << "the snow removed itself";
    steps(20);
    EXPECT_EQ(blue->finished, 1);
    EXPECT_EQ(sounds.count("TV_0.mp3"), 1) << "once per change";
    EXPECT_TRUE(allPixels(screenshot(), kBlue));
}

// The pictures of chosen frames against the committed references. The first
// frame (no snow yet; the picture's bands moved a tenth of their way, under
// 20 points) and the last (the new screen alone) are checked by their pixels.
TEST_F(TransitionTest, PicturesOfTheStaticAtChosenFrames) {
    loadSheets({"tv"});
    registerBlueMenu();
    ColourScreen* red = runScreen(ColourScreen::create(kRed));
    // A white square on it, so that the tearing shows.
    ge::LayerColor* square = ge::LayerColor::create(ge::Color4B(255, 255, 255, 255), 400, 400);
    square->setPosition(311, 481);
    red->getContentLayer()->addChild(square);
    red->goMenu();
    steps(1);
    const ge::test::RGBA white{255, 255, 255, 255};
    const ge::test::RGBA redPixel{kRed.r, kRed.g, kRed.b, 255};
    EXPECT_EQ(pixelAtDesign(ge::Vec2(511, 681)), white);
    for (const ge::Vec2& p : {ge::Vec2(100, 100), ge::Vec2(900, 1200), ge::Vec2(250, 681), ge::Vec2(780, 681)}) {
        EXPECT_EQ(pixelAtDesign(p), redPixel) << p.x << ", " << p.y;
    }
    steps(3);  // 0.2 s
    EXPECT_TRUE(game_test::matchesReference("transition_outgoing_0.20s", screenshot(), kWidth, kHeight));
    steps(5);  // 0.45 s: the new screen under full snow
    EXPECT_TRUE(game_test::matchesReference("transition_incoming_0.05s", screenshot(), kWidth, kHeight));
    steps(8);  // 0.85 s
    EXPECT_TRUE(game_test::matchesReference("transition_incoming_0.45s", screenshot(), kWidth, kHeight));
    steps(10);
    EXPECT_TRUE(allPixels(screenshot(), kBlue));
}

TEST_F(TransitionTest, AChangeAskedForDuringATransitionIsIgnored) {
    loadSheets({"tv"});
    registerBlueMenu();
    int arenas = 0;
    BaseScene::setScreen(
        GameScreen::ARENA,
        [&arenas] {
            ++arenas;
            return ColourScreen::create();
        },
        [](const BaseScene*) { return false; });
    ColourScreen* red = runScreen(ColourScreen::create(kRed));
    red->goMenu();
    red->goArena();
    steps(2);
    red->goMenu();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(arenas, 0);
    steps(10);
    ASSERT_EQ(running(), blue);
    blue->goArena();  // during the incoming static
    EXPECT_EQ(arenas, 0);
    steps(20);
    EXPECT_EQ(sounds.count("TV_0.mp3"), 1);

    blue->goArena();  // once the static is over
    EXPECT_EQ(arenas, 1);
    EXPECT_EQ(sounds.count("TV_0.mp3"), 2);
}

TEST_F(TransitionTest, WithoutSnowFramesTheChangeHappensAtOnce) {
    registerBlueMenu();  // no "tv" sheet
    ColourScreen* red = runScreen(ColourScreen::create(kRed));
    red->goMenu();
    frame();
    frame();
    ASSERT_EQ(running(), blue);
    frame();
    frame();
    EXPECT_EQ(blue->finished, 1);
    EXPECT_EQ(sounds.count("TV_0.mp3"), 1);
    EXPECT_TRUE(allPixels(screenshot(), kBlue));
}

TEST_F(TransitionTest, PresentingWithoutARunningSceneRunsTheNextOne) {
    loadSheets({"tv"});
    ColourScreen* first = ColourScreen::create(kRed);
    ColourScreen* next = ColourScreen::create(kBlue);
    next->retain();  // as a go-to operation does
    first->presentScene(next);
    EXPECT_EQ(director->getRunningScene(), nullptr) << "shown from the next frame";
    frame();
    frame();
    EXPECT_EQ(running(), next);
    run(1.0f);
    EXPECT_EQ(next->finished, 1);
}

// Where each screen goes back to, and that every go-to operation reaches its
// registered screen.
TEST_F(TransitionTest, GoBackAndTheGoToOperations) {
    registerScreens();  // no snow: each change completes in a frame
    const struct {
        const char* from;
        std::function<BaseScene*()> make;
        const char* back;
    } cases[] = {
        {"game", [] { return GameScreenLike::create(); }, "arena"},
        {"guide game", [] { return GuideGameScreen::create(); }, "arena"},
        {"arena", [] { return ArenaScreen::create(); }, "menu"},
        {"credits", [] { return CreditScreen::create(); }, "menu"},
        {"menu", [] { return MenuScreen::create(); }, "menu"},
        {"loading", [] { return LoadingScreen::create(); }, "loading"},
        {"guide", [] { return GuideScreen::create(); }, "guide"},
    };
    runScreen(LoadingScreen::create());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        BaseScene* from = c.make();
        director->replaceScene(from);
        frame();
        ASSERT_EQ(director->getRunningScene(), from);
        from->goBack();
        settle();
        EXPECT_EQ(kindOf(director->getRunningScene()), c.back);
        EXPECT_EQ(sounds.count("TV_0.mp3"), std::string(c.back) == c.from ? 0 : 1);
        sounds.effects.clear();
    }

    const struct {
        void (BaseScene::*go)();
        const char* to;
    } operations[] = {{&BaseScene::goArena, "arena"},   {&BaseScene::goMenu, "menu"},
                      {&BaseScene::goGame, "game"},     {&BaseScene::goCredit, "credits"},
                      {&BaseScene::goGuide, "guide"},   {&BaseScene::goGuideGame, "guide game"}};
    for (const auto& o : operations) {
        SCOPED_TRACE(o.to);
        (static_cast<BaseScene*>(director->getRunningScene())->*o.go)();
        settle();
        EXPECT_EQ(kindOf(director->getRunningScene()), o.to);
    }

    // A target nobody registered: nothing happens.
    BaseScene::clearRegistrations();
    static_cast<BaseScene*>(director->getRunningScene())->goMenu();
    frame();
    EXPECT_EQ(kindOf(director->getRunningScene()), "guide game");
}

}  // namespace
}  // namespace scene_test
