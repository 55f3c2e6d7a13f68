// Scene changes: the television transition's timing on the manual clock, its
// pictures at chosen frames, one screen's sheets at a time, the flow of the
// go-to and back operations, and a change asked for while one runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "ReferenceScreenshot.h"
#include "ScreenTestSupport.h"
#include "TestScreens.h"
#include "base/RefPtr.h"
#include "common/ScreenPictures.h"
#include "director/Director.h"
#include "files/FileUtils.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/Layer.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "scenes/ScreenChange.h"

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

// The old screen gives its place at once to the change's own scene, which
// shows its snapshot under the outgoing static; the new screen is made at the
// end of that static.
TEST_F(TransitionTest, OutgoingStaticLastsFourTenthsAndIncomingEightTenths) {
    loadSheets({"tv"});
    registerBlueMenu();
    ColourScreen* red = runScreen(ColourScreen::create(kRed));
    red->goMenu();
    EXPECT_EQ(sounds.effects, std::vector<std::string>{"TV_0.mp3"}) << "the sound starts with the static";
    EXPECT_TRUE(red->isChangingScene());

    steps(7);  // 0.35 s
    auto* change = dynamic_cast<ScreenChange*>(director->getRunningScene());
    ASSERT_NE(change, nullptr) << "the old screen is replaced at once";
    EXPECT_TRUE(change->isChangingScene());
    EXPECT_EQ(made, 0) << "the new screen waits for the end of the static";
    steps(2);  // 0.45 s
    ASSERT_EQ(running(), blue) << "replaced once the outgoing static ended";
    EXPECT_EQ(made, 1);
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

// A screen of one colour with a sprite of each frame.
ColourScreen* screenWith(const ge::Color4B& colour, std::initializer_list<const char*> frames) {
    ColourScreen* screen = ColourScreen::create(colour);
    for (const char* frame : frames) {
        ge::Sprite* sprite = ge::Sprite::createWithSpriteFrameName(frame);
        EXPECT_NE(sprite, nullptr) << frame;
        if (sprite) screen->getContentLayer()->addChild(sprite);
    }
    return screen;
}

// The textures and the decoded images alive.
int64_t pictureBytes() { return ge::Texture2D::getLiveUploadedBytes() + ge::Image::getLiveBytes(); }

// The old screen's own sheet goes before the new screen's is decoded: at no
// frame of the change are both alive (two sheets of the same size, so that
// holding both would pass what the old screen held with the snapshot of the
// change); the sheet both draw from stays the one texture; no frame of the
// change is blank.
TEST_F(TransitionTest, AChangeHoldsOneScreensSheetsAtATime) {
    loadSheets({"tv"});
    const std::vector<std::string> oldPictures = {"menu_wave0.plist", "buttons_1.plist"};
    BaseScene::setScreen(
        GameScreen::MENU,
        [this] {
            ++made;
            blue = screenWith(kBlue, {"arena_bg_wave_0.png", "btn_return_0.png"});
            return blue;
        },
        [](const BaseScene*) { return false; }, {"arena_bg_wave0.plist", "buttons_1.plist"});
    ScreenPictures* pictures = context->getScreenPictures();
    pictures->show(oldPictures);
    pictures->load(std::numeric_limits<double>::infinity());
    ColourScreen* red = runScreen(screenWith(kRed, {"menu_wave_0.png", "btn_return_0.png"}));

    ge::TextureCache* cache = director->getTextureCache();
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string oldPath = files->fullPathForFilename("menu_wave0.pvr.gez");
    const std::string newPath = files->fullPathForFilename("arena_bg_wave0.pvr.gez");
    const ge::RefPtr<ge::Texture2D> shared = cache->getTextureForKey(files->fullPathForFilename("buttons_1.pvr.gez"));
    ASSERT_NE(shared.get(), nullptr);
    ASSERT_NE(cache->getTextureForKey(oldPath), nullptr);
    ASSERT_EQ(cache->getTextureForKey(newPath), nullptr);
    const int64_t before = pictureBytes();
    red->goMenu();
    const int64_t snapshot = pictureBytes() - before;
    EXPECT_GT(snapshot, 0);

    int64_t highest = 0;
    const ge::Color4B black(0, 0, 0, 255);
    for (int i = 0; i < 30; ++i) {  // 1.5 s
        steps(1);
        highest = std::max(highest, pictureBytes());
        EXPECT_FALSE(allPixels(screenshot(), black)) << "a blank frame at " << (i + 1) * 0.05 << " s";
    }
    ASSERT_EQ(running(), blue);
    EXPECT_EQ(blue->finished, 1);
    EXPECT_LE(highest, before + snapshot) << "the old screen's sheet and the new one's at once";
    EXPECT_EQ(pictureBytes(), before) << "one sheet for another of its size; the snapshot gone";
    EXPECT_EQ(cache->getTextureForKey(oldPath), nullptr);
    EXPECT_EQ(ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("menu_wave_0.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey(newPath), nullptr);
    EXPECT_EQ(cache->getTextureForKey(files->fullPathForFilename("buttons_1.pvr.gez")), shared.get())
        << "decoded again";
    EXPECT_FALSE(cache->isPreloading());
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
    static_cast<BaseScene*>(director->getRunningScene())->goMenu();  // the change's own scene
    steps(10);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(arenas, 0);
    ASSERT_EQ(running(), blue);
    blue->goArena();  // during the incoming static
    EXPECT_EQ(arenas, 0);
    steps(20);
    EXPECT_EQ(sounds.count("TV_0.mp3"), 1);

    blue->goArena();  // once the static is over
    EXPECT_EQ(sounds.count("TV_0.mp3"), 2);
    steps(10);
    EXPECT_EQ(arenas, 1);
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

// A screen that cannot be made leads back, with one line of the log that
// says so: to the leaving screen made again, else (a screen of no kind
// registered, or one that cannot be made again either) to the menu. The
// static ends over it as over any screen: no frame is left on the static.
TEST_F(TransitionTest, AScreenThatCannotBeMadeLeadsBack) {
    loadSheets({"tv"});
    registerBlueMenu();
    const ge::Color4B kGreen(30, 180, 60, 255);
    int arenas = 0;
    bool arenaFails = false;
    BaseScene::setScreen(
        GameScreen::ARENA,
        [&]() -> BaseScene* {
            if (arenaFails) return nullptr;
            ++arenas;
            BaseScene* arena = ArenaScreen::create();
            arena->getContentLayer()->addChild(ge::LayerColor::create(kGreen));
            return arena;
        },
        [](const BaseScene* scene) { return dynamic_cast<const ArenaScreen*>(scene) != nullptr; });
    BaseScene::setScreen(
        GameScreen::GAME, [] { return static_cast<BaseScene*>(nullptr); },
        [](const BaseScene* scene) { return dynamic_cast<const GameScreenLike*>(scene) != nullptr; });
    const struct {
        const char* name;
        bool fromArena;       // else from a screen of no registered kind
        bool arenaMadeAgain;  // the arena can be made again
        void (BaseScene::*go)();
        const char* line;
        const ge::Color4B* shown;
    } cases[] = {
        {"from the arena: the arena made again", true, true, &BaseScene::goGame,
         "the game screen cannot be made; back to the arena screen", &kGreen},
        {"from a screen of no kind: the menu", false, true, &BaseScene::goGame,
         "the game screen cannot be made; back to the menu screen", &kBlue},
        {"from the arena that cannot be made again: the menu", true, false, &BaseScene::goGame,
         "the game screen, nor the arena screen, cannot be made; back to the menu screen", &kBlue},
        {"to the arena that cannot be made: the menu", false, false, &BaseScene::goArena,
         "the arena screen cannot be made; back to the menu screen", &kBlue},
    };
    runScreen(LoadingScreen::create());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        arenaFails = false;
        BaseScene* leaving = c.fromArena ? static_cast<BaseScene*>(ArenaScreen::create()) : ColourScreen::create(kRed);
        director->replaceScene(leaving);
        frame();
        ASSERT_EQ(director->getRunningScene(), leaving);
        arenaFails = !c.arenaMadeAgain;
        const int arenasBefore = arenas, menusBefore = made;
        testing::internal::CaptureStdout();
        (leaving->*c.go)();
        steps(30);  // 1.5 s: both statics are over
        const std::string log = testing::internal::GetCapturedStdout();
        auto* shown = dynamic_cast<BaseScene*>(director->getRunningScene());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(dynamic_cast<ScreenChange*>(shown), nullptr) << "left on the static";
        EXPECT_NE(shown, leaving);
        EXPECT_FALSE(shown->isChangingScene());
        EXPECT_EQ(arenas - arenasBefore + made - menusBefore, 1) << "one screen made";
        EXPECT_TRUE(allPixels(screenshot(), *c.shown)) << "no frame of the static left";
        EXPECT_NE(log.find("BaseScene: " + std::string(c.line) + "\n"), std::string::npos) << log;
        size_t lines = 0;
        for (size_t at = log.find("BaseScene: "); at != std::string::npos; at = log.find("BaseScene: ", at + 1)) ++lines;
        EXPECT_EQ(lines, 1u) << "one line: " << log;
    }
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
