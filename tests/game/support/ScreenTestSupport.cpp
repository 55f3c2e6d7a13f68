/*
 * Sets up and takes down the engine and the game around each screen test, and drives them by hand.
 * SetUp builds from the outside in: the window with its GL context, the folders and resources, the
 * director with its view, then the game context; TearDown goes the other way. Time passes only
 * when frame() moves the clock and runs the director's loop once. Touches and pixel lookups share
 * toSurface, which turns design points into surface pixels.
 */
#include "ScreenTestSupport.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/GameContext.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "base/ZipUtils.h"
#include "common/Localization.h"
#include "model/GameRandom.h"
#include "model/TextureKey.h"
#include "files/FileUtils.h"
#include "platform/GLView.h"
#include "files/FileUtilsApple.h"
#include "platform/linux/text/PangoTextRenderer.h"
#include "platform/linux/window/SDLGLWindow.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"
#include "scene/Scene.h"
#include "sprites/SpriteFrameCache.h"
#include "support/RenderTestSupport.h"

namespace game_test {

// ---- sounds -------------------------------------------------------------------

SoundRecorder::SoundRecorder() { _previous = setInstance(this); }

// Puts back whoever was in place before, so nested recorders must go in the reverse order of their
// making.
SoundRecorder::~SoundRecorder() { setInstance(_previous); }

// Ids count up from 1, so id n belongs to effects[n - 1] as long as the test does not clear the
// list. A null path is recorded as an empty one.
std::uint32_t SoundRecorder::playEffect(const char* filePath, bool, float, float, float) {
    effects.push_back(filePath ? filePath : "");
    return _nextId++;
}

void SoundRecorder::stopEffect(std::uint32_t soundId) { stopped.push_back(soundId); }

void SoundRecorder::playBackgroundMusic(const char* filePath, bool) { music.push_back(filePath ? filePath : ""); }

void SoundRecorder::stopBackgroundMusic(bool) {}

// Matches the whole path as it was played, not a part of it.
int SoundRecorder::count(const std::string& file) const {
    return static_cast<int>(std::count(effects.begin(), effects.end(), file));
}

// ---- the fixture ----------------------------------------------------------------

void ScreenTest::SetUp() {
    ge::SDLGLWindowConfig config;
    config.title = "screens";
    config.width = _width;
    config.height = _height;
    config.headless = true;
    _window = ge::SDLGLWindow::create(config);
    // A failed assertion leaves SetUp here with `director` still null, which TearDown checks for.
    ASSERT_NE(_window, nullptr) << "no headless OpenGL ES 2.0 context";

    // Comes before the writable path is asked for below, so that "upcache" is made inside the
    // test's temporary folder.
    _dataHome.set("XDG_DATA_HOME", folder / "data");
    ge::FileUtilsApple::setResourceDirectory(GE_GAME_RESOURCE_DIR "/");
    std::filesystem::create_directories(ge::FileUtils::getInstance()->getWritablePath() + "upcache");
    ge::ZipUtils::setEncryptionKey(kGameTextureKey[0], kGameTextureKey[1], kGameTextureKey[2], kGameTextureKey[3]);
    ge::Image::setPVRImagesHavePremultipliedAlpha(true);
    app::GameContext::loadFontMapping();
    ge::Localization::destroyInstance();
    GameRandom::seed(0);

    director = ge::Director::getInstance();
    // The cache may still describe the context of an earlier test, and state it believes to be set
    // would not be set again in this one.
    ge::GL::invalidateStateCache();
    ge::GLView* view = ge::test::PlainGLView::create(_width, _height);
    director->setOpenGLView(view);
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ge::ResolutionPolicy::NO_BORDER);
    context = std::make_unique<app::GameContext>();
}

void ScreenTest::TearDown() {
    if (director) {
        // The game context goes while the director still exists.
        context.reset();
        ge::test::endDrawingDirector(director);
    }
    ge::Localization::destroyInstance();
    ge::PangoTextRenderer::reset();
    ge::FileUtils::destroyInstance();
    ge::FileUtilsApple::setResourceDirectory("");
    _dataHome.restore();
    // The window goes last, so the GL context outlives the director's teardown.
    _window.reset();
}

void ScreenTest::loadSheets(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name + ".plist");
    }
}

void ScreenTest::startScene(ge::Scene* scene) {
    ASSERT_NE(scene, nullptr);
    director->runWithScene(scene);
    frame();
    frame();
}

void ScreenTest::frame(float seconds) {
    // Rounds to whole microseconds, 1/60 s becoming 16667, and moves at least one, so that even
    // frame(0) advances the clock.
    clock.advanceMicroseconds(std::max(1L, std::lround(seconds * 1e6)));
    director->mainLoop();
}

void ScreenTest::run(float seconds, float step) {
    // Rounded, since a float quotient can fall just short of a whole number: 0.5 s in steps of
    // 1/60 s is 30 frames.
    const int frames = static_cast<int>(std::lround(seconds / step));
    for (int i = 0; i < frames; ++i) frame(step);
}

std::vector<uint8_t> ScreenTest::screenshot() const { return _window->readPixels(0, 0, _width, _height); }

ge::test::RGBA ScreenTest::pixelAt(int x, int y) const {
    const std::vector<uint8_t> p = _window->readPixels(x, y, 1, 1);
    return {p[0], p[1], p[2], p[3]};
}

ge::Vec2 ScreenTest::toSurface(const ge::Vec2& point) const {
    const ge::GLView* view = director->getOpenGLView();
    const ge::Rect& viewport = view->getViewPortRect();
    // Scales, shifts by the viewport's origin and turns y over. With a scale of 0.25, no shift and
    // 320 rows, (400, 800) becomes (100, 120).
    return ge::Vec2(point.x * view->getScaleX() + viewport.origin.x,
                    _height - (point.y * view->getScaleY() + viewport.origin.y));
}

ge::test::RGBA ScreenTest::pixelAtDesign(const ge::Vec2& point) const {
    const ge::Vec2 surface = toSurface(point);
    const int x = std::clamp(static_cast<int>(surface.x), 0, _width - 1);
    // Turns y back to GL's bottom-up rows: 120 of 320 becomes row 199. The design's bottom edge
    // comes out as -1, which the clamp makes row 0.
    const int y = std::clamp(_height - 1 - static_cast<int>(surface.y), 0, _height - 1);
    return pixelAt(x, y);
}

void ScreenTest::touchDown(const ge::Vec2& point) {
    // Down, move and up use the same id, so that they belong to one finger; a second finger cannot
    // be played this way.
    intptr_t id = 1;
    ge::Vec2 surface = toSurface(point);
    director->getOpenGLView()->handleTouchesBegin(1, &id, &surface.x, &surface.y);
}

void ScreenTest::touchMove(const ge::Vec2& point) {
    intptr_t id = 1;
    ge::Vec2 surface = toSurface(point);
    director->getOpenGLView()->handleTouchesMove(1, &id, &surface.x, &surface.y);
}

void ScreenTest::touchUp(const ge::Vec2& point) {
    intptr_t id = 1;
    ge::Vec2 surface = toSurface(point);
    director->getOpenGLView()->handleTouchesEnd(1, &id, &surface.x, &surface.y);
}

}  // namespace game_test
