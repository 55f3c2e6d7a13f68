// The video on screen: the platform's surface view with the shell's overlay
// container (tag 1000), headless, on a manual clock. At chosen clock times
// the colour of the picture due is read back at the rectangle the player
// works out, with and without its aspect ratio; hiding, moving, full screen,
// a player removed by its own completion listener, and a pause in the
// background with the resume on return.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VideoTestSupport.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "platform/device/GEEAGLView.h"
#include "platform/linux/window/PlatformView.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "support/RenderTestSupport.h"
#include "support/ShellTestHost.h"
#include "video/UIVideoViewWrapperIos.h"
#include "video/VideoPlayer.h"

namespace ge::test {
namespace {

using experimental::ui::VideoPlayer;

constexpr long kFrameUs = 16667;
constexpr RGBA kBackground{90, 90, 90, 255};

// A rectangle of surface pixels, origin top left.
struct PixelRect {
    int x, y, w, h;
};

class VideoScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.launch(std::make_unique<SurfaceShell>(UIVideoViewWrapperIos::kContainerTag), Size(160, 240)));
        director = Director::getInstance();
    }
    void TearDown() override { host.shutDown(); }

    // A running scene with a grey background at the given design size (the
    // frame is 160 x 240 pixels).
    void runScene(float width, float height) {
        setDesign(width, height);
        scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(kBackground[0], kBackground[1], kBackground[2], 255), 1000, 1000));
        director->runWithScene(scene);
        frame(2);
    }
    void setDesign(float width, float height) {
        director->getOpenGLView()->setDesignResolutionSize(width, height, ResolutionPolicy::SHOW_ALL);
    }

    VideoPlayer* addPlayer(const Vec2& position, const Size& size, bool keepRatio) {
        VideoPlayer* player = VideoPlayer::create();
        player->setPosition(position);
        player->setContentSize(size);
        player->setKeepAspectRatioEnabled(keepRatio);
        scene->addChild(player);
        log.listenTo(player);
        player->setFileName(colourVideo());
        return player;
    }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            host.clock().advanceMicroseconds(kFrameUs);
            director->mainLoop();
        }
    }

    // Whether `inside` shows in the rectangle (two pixels in from each
    // corner) and `outside` just beyond each of its edges.
    void expectRect(const PixelRect& r, const RGBA& inside, const RGBA& outside) {
        const int corners[4][2] = {{r.x + 2, r.y + 2}, {r.x + r.w - 3, r.y + 2}, {r.x + 2, r.y + r.h - 3},
                                   {r.x + r.w - 3, r.y + r.h - 3}};
        for (const auto& p : corners) {
            EXPECT_TRUE(near(host.pixelAt(p[0], p[1]), inside, kColourTolerance))
                << "at " << p[0] << "," << p[1] << ": " << ::testing::PrintToString(host.pixelAt(p[0], p[1]));
        }
        const int beyond[4][2] = {{r.x - 2, r.y + r.h / 2}, {r.x + r.w + 1, r.y + r.h / 2}, {r.x + r.w / 2, r.y - 2},
                                  {r.x + r.w / 2, r.y + r.h + 1}};
        for (const auto& p : beyond) {
            EXPECT_TRUE(near(host.pixelAt(p[0], p[1]), outside, kColourTolerance))
                << "at " << p[0] << "," << p[1] << ": " << ::testing::PrintToString(host.pixelAt(p[0], p[1]));
        }
    }

    ShellTestHost host;
    Director* director = nullptr;
    Scene* scene = nullptr;
    EventLog log;
};

TEST_F(VideoScreenTest, ThePictureFillsTheComputedRectangle) {
    const struct {
        const char* name;
        Size design;
        Vec2 position;
        Size size;
        bool keepRatio;
        PixelRect picture;  // where the 2:1 picture shows
    } rows[] = {
        {"one point a pixel", {160, 240}, {80, 120}, {100, 100}, false, {30, 70, 100, 100}},
        {"one point a pixel, aspect kept", {160, 240}, {80, 120}, {100, 100}, true, {30, 95, 100, 50}},
        {"two pixels a point", {80, 120}, {40, 60}, {40, 30}, false, {40, 90, 80, 60}},
        {"two pixels a point, aspect kept", {80, 120}, {40, 60}, {40, 40}, true, {40, 100, 80, 40}},
        {"off centre", {80, 120}, {20, 100}, {30, 20}, false, {10, 20, 60, 40}},
    };
    runScene(160, 240);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        setDesign(row.design.width, row.design.height);
        VideoPlayer* player = addPlayer(row.position, row.size, row.keepRatio);
        player->play();
        frame();
        expectRect(row.picture, kPictureRed, kBackground);
        player->removeFromParent();
    }
}

TEST_F(VideoScreenTest, TheColourDueShowsAtEachClockTime) {
    runScene(160, 240);
    VideoPlayer* player = addPlayer(Vec2(80, 120), Size(100, 100), false);
    const PixelRect rect{30, 70, 100, 100};
    // Before playing, the first picture shows once decoded.
    frame();
    expectRect(rect, kPictureRed, kBackground);

    player->play();
    // Times after play: frame k shows the picture due at k/60 s.
    const struct {
        int frames;  // since play
        RGBA colour;
    } rows[] = {{6, kPictureRed}, {19, kPictureRed}, {21, kPictureGreen}, {39, kPictureGreen}, {41, kPictureBlue}, {58, kPictureBlue}};
    int done = 0;
    for (const auto& row : rows) {
        frame(row.frames - done);
        done = row.frames;
        SCOPED_TRACE(row.frames);
        expectRect(rect, row.colour, kBackground);
    }

    // Back to the start at once.
    player->seekTo(0);
    frame();
    expectRect(rect, kPictureRed, kBackground);
}

TEST_F(VideoScreenTest, AspectVisibilityPlaceAndFullScreenApplyAtOnce) {
    runScene(160, 240);
    VideoPlayer* player = addPlayer(Vec2(80, 120), Size(100, 100), false);
    player->play();
    frame();
    expectRect({30, 70, 100, 100}, kPictureRed, kBackground);

    player->setKeepAspectRatioEnabled(true);
    frame();
    expectRect({30, 95, 100, 50}, kPictureRed, kBackground);
    player->setKeepAspectRatioEnabled(false);
    frame();
    expectRect({30, 70, 100, 100}, kPictureRed, kBackground);

    player->setVisible(false);
    frame();
    expectRect({30, 70, 100, 100}, kBackground, kBackground);
    player->setVisible(true);
    frame();
    expectRect({30, 70, 100, 100}, kPictureRed, kBackground);

    // Moved: the picture follows in the next frame.
    player->setPosition(Vec2(60, 170));
    frame();
    expectRect({10, 20, 100, 100}, kPictureRed, kBackground);

    player->setFullScreenEnabled(true);
    EXPECT_TRUE(player->isFullScreenEnabled());
    frame();
    for (const auto& p : {std::make_pair(1, 1), std::make_pair(158, 238), std::make_pair(80, 200)}) {
        EXPECT_TRUE(near(host.pixelAt(p.first, p.second), kPictureRed, kColourTolerance)) << p.first << "," << p.second;
    }
}

// The window made smaller while the picture shows (the GL view gets the
// new size as the game's root view controller gives it; the offscreen
// driver's surface keeps its first size, so it shrinks only): the picture
// takes its place in the new window.
TEST_F(VideoScreenTest, ThePictureFollowsAResizedWindow) {
    runScene(160, 240);
    VideoPlayer* player = addPlayer(Vec2(80, 120), Size(100, 100), false);
    player->play();
    frame();
    expectRect({30, 70, 100, 100}, kPictureRed, kBackground);
    host.resizeWindow(120, 180);
    director->getOpenGLView()->setFrameSize(120, 180);
    setDesign(160, 240);
    frame();
    expectRect({22, 52, 75, 75}, kPictureRed, kBackground);
}

// The game's intro removes its player when the video completes.
TEST_F(VideoScreenTest, APlayerRemovedByItsCompletionListenerGoesWithItsPicture) {
    runScene(160, 240);
    VideoPlayer* player = addPlayer(Vec2(80, 120), Size(100, 100), false);
    const ssize_t children = scene->getChildrenCount();
    bool completed = false;
    player->addEventListener([&](Ref* sender, VideoPlayer::EventType type) {
        if (type != VideoPlayer::EventType::COMPLETED) return;
        auto* self = static_cast<VideoPlayer*>(sender);
        // Replaces the listener that runs, then lets the player go.
        self->addEventListener([&](Ref*, VideoPlayer::EventType) { ADD_FAILURE() << "an event after removal"; });
        self->removeFromParent();
        EXPECT_FALSE(self->isPlaying());
        completed = true;
    });
    player->play();
    PlatformView* container = host.surface()->viewWithTag(UIVideoViewWrapperIos::kContainerTag);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getSubviews().size(), 1u);
    int frames = 0;
    while (!completed && frames < 90) {
        frame();
        ++frames;
    }
    EXPECT_GE(frames, 60);
    EXPECT_EQ(scene->getChildrenCount(), children - 1);
    // The player went with its movie: nothing is left in the container and
    // nothing more is drawn.
    EXPECT_TRUE(container->getSubviews().empty());
    frame(3);
    expectRect({30, 70, 100, 100}, kBackground, kBackground);
}

TEST_F(VideoScreenTest, TheBackgroundPausesAndTheReturnResumesWhereItWas) {
    runScene(160, 240);
    VideoPlayer* player = addPlayer(Vec2(80, 120), Size(100, 100), false);
    player->play();
    frame(12);  // 0.2 s: red
    host.enterBackground();
    frame(60);  // a second away: the video stands
    expectRect({30, 70, 100, 100}, kPictureRed, kBackground);
    host.enterForeground();
    player->resume();  // as the game does on its return
    frame(12);  // 0.4 s in: green
    expectRect({30, 70, 100, 100}, kPictureGreen, kBackground);
    EXPECT_EQ(log.letters(), "PpP");
}

}  // namespace
}  // namespace ge::test
