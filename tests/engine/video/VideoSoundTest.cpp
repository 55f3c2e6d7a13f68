// The video's sound reaches OpenAL: the movie's output device is a loopback
// device whose mix the test renders and measures. Without any device the
// video plays all the same, silent; and sound whose output comes late joins
// the picture in step.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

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

// A loopback device whose output takes no sound until told: a sound
// server's stream on its way.
class LateLoopback : public LoopbackAudioDeviceSource {
public:
    using LoopbackAudioDeviceSource::LoopbackAudioDeviceSource;
    bool outputReady(void*) override { return ready; }
    std::atomic<bool> ready{true};
};

class VideoSoundTest : public VideoFrameTest {
protected:
    VideoPlayer* addPlayer() {
        VideoPlayer* player = VideoPlayer::create();
        scene->addChild(player);
        log.listenTo(player);
        player->setFileName(colourVideo());
        return player;
    }
    // The movie's decoder opens its output device.
    static void awaitDevice() { ASSERT_TRUE(waitFor([] { return AudioDevice::hasOpenDevice(); }, 30)); }

    EventLog log;
};

TEST_F(VideoSoundTest, TheTonePlaysWhileTheVideoPlays) {
    auto device = std::make_shared<LoopbackAudioDeviceSource>(kRate, 2);
    ScopedAudioDeviceSource source(device);
    VideoPlayer* player = addPlayer();
    awaitDevice();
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

// Half of the one-second tone goes by before the output takes any sound:
// the half that is left plays, from where the picture is.
TEST_F(VideoSoundTest, SoundWhoseOutputComesLateJoinsThePictureInStep) {
    auto device = std::make_shared<LateLoopback>(kRate, 2);
    device->ready = false;
    ScopedAudioDeviceSource source(device);
    VideoPlayer* player = addPlayer();
    player->play();
    frame(30);
    device->ready = true;
    frame();
    // Rendered about as fast as it plays, so that the decoder keeps up.
    constexpr int kChunk = 1024;
    int heard = 0, quiet = 0;
    for (int chunk = 0; chunk < 400 && (heard == 0 || quiet < 8); ++chunk) {
        const bool loud = peak(renderLeft(*device, kChunk)) > 0.05f;
        heard += loud ? kChunk : 0;
        quiet = loud ? 0 : quiet + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NEAR(static_cast<double>(heard) / kRate, 0.5, 0.1);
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
