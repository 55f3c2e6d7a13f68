#pragma once
// Screens and panels of the game on the headless GL context.
//
// ScreenTest gives every test a fresh director on a small offscreen surface
// (kWidth x kHeight pixels, unless a fixture asks for another size) showing the game's design resolution 1022 x 1363
// with the game's no-border policy, the game's resources (the encrypted
// sheets readable, the font mapping loaded; sheets are loaded by name with
// loadSheets, since loading all of them costs seconds), a fresh writable
// folder with "upcache", English texts, the game context with its player record, the
// game's draws seeded with 0, a manual frame clock, a record of the sounds played, and
// touches through the GL view in design points.
//
//     class MyScreenTest : public game_test::ScreenTest {};
//     TEST_F(MyScreenTest, ...) {
//         loadSheets({"tv"});
//         BaseScene* scene = runScreen(BaseScene::create());
//         scene->goMenu();
//         run(0.5f);                           // frames of 1/60 s
//         EXPECT_EQ(sounds.count("TV_0.mp3"), 1);
//         EXPECT_TRUE(game_test::matchesReference("name", screenshot(), kWidth, kHeight));
//     }
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/GameContext.h"
#include "audio/SimpleAudioEngine.h"
#include "engine/platform/LocaleEnvironment.h"
#include "engine/platform/TempFolder.h"
#include "math/Geometry.h"
#include "support/FrameTestSupport.h"
#include "support/GLTestContext.h"
#include "support/ScopedEnvironment.h"

namespace ge {
class Director;
class Scene;
class SDLGLWindow;
}  // namespace ge


namespace game_test {

// Takes the audio facade's place while it lives and records what is played
// instead of playing it.
class SoundRecorder : public audio::SimpleAudioEngine {
public:
    SoundRecorder();
    ~SoundRecorder() override;

    std::uint32_t playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                             float gain = 1.0f) override;
    void stopEffect(std::uint32_t soundId) override;
    void playBackgroundMusic(const char* filePath, bool loop = false) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    // The volumes are kept here.
    float getBackgroundMusicVolume() override { return musicVolume; }
    void setBackgroundMusicVolume(float volume) override { musicVolume = volume; }
    float getEffectsVolume() override { return effectsVolume; }
    void setEffectsVolume(float volume) override { effectsVolume = volume; }

    // How often the effect was played.
    int count(const std::string& file) const;

    std::vector<std::string> effects;
    std::vector<std::uint32_t> stopped;
    std::vector<std::string> music;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;

private:
    audio::SimpleAudioEngine* _previous = nullptr;
    std::uint32_t _nextId = 1;
};

class ScreenTest : public ::testing::Test {
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 320;
    static constexpr float kDesignWidth = 1022;
    static constexpr float kDesignHeight = 1363;

protected:
    ScreenTest() = default;
    // A surface of width x height pixels.
    ScreenTest(int width, int height) : _width(width), _height(height) {}

    void SetUp() override;
    void TearDown() override;

    int surfaceWidth() const { return _width; }
    int surfaceHeight() const { return _height; }

    // Adds "<name>.plist" of the game's resources to the sprite-frame cache.
    void loadSheets(const std::vector<std::string>& names);
    // The scene runs: the director shows it and draws two frames.
    template <class T>
    T* runScreen(T* scene) {
        startScene(scene);
        return scene;
    }
    // One frame after the clock moved by `seconds`.
    void frame(float seconds = 1.0f / 60);
    // Frames of `step` seconds until `seconds` have passed.
    void run(float seconds, float step = 1.0f / 60);

    // The surface's pixels, bottom row first; one pixel at (x, y) from the
    // bottom left.
    std::vector<uint8_t> screenshot() const;
    ge::test::RGBA pixelAt(int x, int y) const;
    // The surface pixel under a design point.
    ge::test::RGBA pixelAtDesign(const ge::Vec2& point) const;

    // A finger at a design point (origin bottom left): down, and up.
    void touchDown(const ge::Vec2& point);
    void touchMove(const ge::Vec2& point);
    void touchUp(const ge::Vec2& point);
    void tap(const ge::Vec2& point) {
        touchDown(point);
        touchUp(point);
    }

    ge::Director* director = nullptr;
    // No locale variables: the game reads English.
    ge::test::LocaleEnvironment locale;
    ge::test::FakeClock clock;
    ge::test::TempFolder folder;
    std::unique_ptr<app::GameContext> context;
    SoundRecorder sounds;

private:
    void startScene(ge::Scene* scene);
    // Surface pixels of a design point, origin top left (the view's touches).
    ge::Vec2 toSurface(const ge::Vec2& point) const;

    int _width = kWidth;
    int _height = kHeight;
    std::unique_ptr<ge::SDLGLWindow> _window;
    ge::test::ScopedEnvironment _dataHome;
};

}  // namespace game_test
