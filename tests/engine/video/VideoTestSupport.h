#pragma once
// What the video player's tests share: the test video that make-test-video
// writes (64 x 32, 30 frames a second, 1 s: red, green and blue thirds, a
// 440 Hz tone), its colours, and a recorder of the player's events.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "scene/Scene.h"
#include "support/FrameTestSupport.h"
#include "support/GLTestContext.h"
#include "video/VideoPlayer.h"

namespace ge::test {

inline std::string colourVideo() { return std::string(GE_TEST_VIDEO_DIR) + "/colours.mp4"; }

inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr RGBA kPictureRed{220, 40, 40, 255};
constexpr RGBA kPictureGreen{40, 200, 60, 255};
constexpr RGBA kPictureBlue{40, 60, 220, 255};
// The picture's colours come back through YUV with a little rounding.
constexpr int kColourTolerance = 8;

// A director on a manual clock, with a running scene and no surface: movies
// play there, shown nowhere.
class VideoFrameTest : public DirectorTest {
protected:
    static constexpr long kFrameUs = 16667;

    void SetUp() override {
        DirectorTest::SetUp();
        attachView(160, 240);
        scene = Scene::create();
        director->runWithScene(scene);
        frame(2);
    }
    // Main-loop passes of one display frame each.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) pass(kFrameUs);
    }

    Scene* scene = nullptr;
};

// The events a player reported, one letter each: P playing, p paused,
// S stopped, C completed.
class EventLog {
public:
    void listenTo(experimental::ui::VideoPlayer* player) {
        player->addEventListener([this](Ref*, experimental::ui::VideoPlayer::EventType type) {
            _letters += "PpSC"[static_cast<int>(type)];
        });
    }
    const std::string& letters() const { return _letters; }
    void clear() { _letters.clear(); }

private:
    std::string _letters;
};

}  // namespace ge::test
