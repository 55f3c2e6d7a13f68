// The video's sound reaches OpenAL: the movie's output device is a loopback
// device whose mix the test renders and measures. Without any device the
// video plays all the same, silent.
#include <gtest/gtest.h>

#include <memory>

#include "VideoTestSupport.h"
#include "support/AudioTestSupport.h"
#include "video/VideoPlayer.h"

namespace ge::test {
namespace {

using experimental::ui::VideoPlayer;

constexpr int kRate = 44100;
// OpenAL ramps gains over the first few milliseconds of a change: measure after.
constexpr int kSettle = 2048;
constexpr int kWindow = 8192;

class VideoSoundTest : public VideoFrameTest {
protected:
    VideoPlayer* addPlayer() {
        VideoPlayer* player = VideoPlayer::create();
        scene->addChild(player);
        log.listenTo(player);
        player->setFileName(colourVideo());
        return player;
    }

    EventLog log;
};

TEST_F(VideoSoundTest, TheTonePlaysWhileTheVideoPlays) {
    auto device = std::make_shared<LoopbackAudioDeviceSource>(kRate, 2);
    ScopedAudioDeviceSource source(device);
    VideoPlayer* player = addPlayer();
    renderLeft(*device, kSettle);
    EXPECT_EQ(peak(renderLeft(*device, kWindow)), 0.0f);

    player->play();
    frame();
    renderLeft(*device, kSettle);
    const std::vector<float> playing = renderLeft(*device, kWindow);
    const double level = toneLevel(playing, kRate, 440.0);
    EXPECT_GT(level, 0.3);
    EXPECT_LT(toneLevel(playing, kRate, 1000.0), level / 20);

    player->pause();
    frame();
    renderLeft(*device, kSettle);
    EXPECT_EQ(peak(renderLeft(*device, kWindow)), 0.0f);

    player->resume();
    frame();
    renderLeft(*device, kSettle);
    EXPECT_GT(toneLevel(renderLeft(*device, kWindow), kRate, 440.0), 0.3);
}

TEST_F(VideoSoundTest, WithoutASoundDeviceTheVideoPlaysSilent) {
    ScopedAudioDeviceSource source(std::make_shared<NoAudioDevice>());
    VideoPlayer* player = addPlayer();
    player->play();
    for (int i = 0; i < 90 && log.letters().size() < 2; ++i) frame();
    EXPECT_EQ(log.letters(), "PC");
}

}  // namespace
}  // namespace ge::test
