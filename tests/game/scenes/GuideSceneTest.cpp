// The intro video screen: the video starts once the scene change has ended;
// when it ends the first showing clears "first_video" and goes to the menu,
// a later one back to the credits; a video that cannot be played goes on as
// if it had ended; every touch is taken; the return from the background
// resumes the video.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameScreenTest.h"
#include "TestScreens.h"
#include "model/GameContext.h"
#include "model/LocalDataPort.h"
#include "model/SaveFiles.h"
#include "model/User.h"
#include "files/FileUtils.h"
#include "scene/Layer.h"
#include "scenes/GuideScene.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"

namespace screens_test {
namespace {

using ge::experimental::ui::VideoPlayer;

class GuideSceneTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // Plain screens stand for the menu and the credits.
        BaseScene::setScreen<scene_test::MenuScreen>(GameScreen::MENU);
        BaseScene::setScreen<scene_test::CreditScreen>(GameScreen::CREDIT);
    }
    // The intro, reached from a plain screen through the scene change.
    GuideScene* showIntro() {
        BaseScene* from = showScreen(BaseScene::create());
        from->goGuide();
        return runUntilScreen<GuideScene>(2.0f, 0.05f);
    }
    // "first_video" as the player file holds it.
    bool savedFirstVideo() const {
        const ge::ValueMap saved = LocalDataPort::getInstance()->readScrambledFile(
            ge::FileUtils::getInstance()->getWritablePath() + SaveFiles::USER_FILE, SaveFiles::USER_KEY);
        const ge::ValueMap& setting = saved.at("setting").asValueMap();
        return setting.at("first_video").asBool();
    }
};

TEST_F(GuideSceneTest, TheVideoPlaysAfterTheChangeThenTheFirstShowingGoesToTheMenu) {
    ASSERT_TRUE(context->getUser()->isFirstVideo());
    BaseScene* from = showScreen(BaseScene::create());
    from->goGuide();
    ASSERT_TRUE(runUntil([this] { return running<GuideScene>() != nullptr; }, 1.0f, 0.05f));
    GuideScene* intro = running<GuideScene>();
    ASSERT_NE(intro->getVideoPlayer(), nullptr);
    EXPECT_FALSE(intro->getVideoPlayer()->isPlaying()) << "not before the incoming static ended";
    ASSERT_TRUE(runUntil([&] { return !intro->isChangingScene(); }, 1.0f, 0.05f));
    run(0.1f, 0.05f);
    EXPECT_TRUE(intro->getVideoPlayer()->isPlaying());

    // Six seconds of video.
    ASSERT_TRUE(runUntil([&] { return intro->getVideoPlayer() == nullptr; }, 7.0f, 0.25f));
    EXPECT_EQ(intro->getContentLayer()->getChildrenCount(), 0) << "the player is gone";
    EXPECT_FALSE(context->getUser()->isFirstVideo());
    EXPECT_FALSE(savedFirstVideo());
    EXPECT_NE(runUntilScreen<scene_test::MenuScreen>(2.0f), nullptr);
}

TEST_F(GuideSceneTest, ALaterShowingReturnsToTheCredits) {
    context->getUser()->setFirstVideo(false);
    GuideScene* intro = showIntro();
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(runUntil([&] { return intro->getVideoPlayer() == nullptr; }, 7.0f, 0.25f));
    EXPECT_NE(runUntilScreen<scene_test::CreditScreen>(2.0f), nullptr);
    EXPECT_FALSE(context->getUser()->isFirstVideo());
}

// A missing or damaged video: the player reports it ended, and the game goes
// on to the menu.
TEST_F(GuideSceneTest, AVideoThatCannotBePlayedGoesOnAsIfItHadEnded) {
    const std::string folder = (this->folder / "bundle");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/introduce.mp4") << "not a video at all";
    ge::FileUtils* files = ge::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), folder + "/");
    files->setSearchPaths(paths);

    BaseScene* from = showScreen(BaseScene::create());
    from->goGuide();
    // The incoming static (0.8 s) ends, the video cannot start, the menu
    // comes after its own change (0.4 s).
    EXPECT_NE(runUntilScreen<scene_test::MenuScreen>(4.0f), nullptr);
    EXPECT_FALSE(context->getUser()->isFirstVideo());
}

TEST_F(GuideSceneTest, EveryTouchIsTakenAndTheReturnFromTheBackgroundResumesTheVideo) {
    GuideScene* intro = showIntro();
    ASSERT_NE(intro, nullptr);
    // A listener asked after the scene's own never hears of a touch.
    int heard = 0;
    auto* after = ge::EventListenerTouchOneByOne::create();
    after->onTouchBegan = [&](ge::Touch*, ge::Event*) { return ++heard > 0; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(after, 1);
    for (const ge::Vec2& point : {ge::Vec2(511, 681), ge::Vec2(20, 20), ge::Vec2(1000, 1340)}) tap(point);
    director->getEventDispatcher()->removeEventListener(after);
    EXPECT_EQ(heard, 0);

    run(0.5f, 0.1f);
    VideoPlayer* player = intro->getVideoPlayer();
    ASSERT_NE(player, nullptr);
    player->pause();
    run(0.2f, 0.1f);
    ASSERT_FALSE(player->isPlaying());
    context->onEnterForeground();
    run(0.2f, 0.1f);
    EXPECT_TRUE(player->isPlaying());

    // Once the video has ended there is nothing to resume.
    ASSERT_TRUE(runUntil([&] { return intro->getVideoPlayer() == nullptr; }, 7.0f, 0.25f));
    intro->resumeVideo();
    context->onEnterForeground();
    EXPECT_NE(runUntilScreen<scene_test::MenuScreen>(2.0f), nullptr);
}

}  // namespace
}  // namespace screens_test
