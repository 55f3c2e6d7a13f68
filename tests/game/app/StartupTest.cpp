// Start-up through the real launch path with the resources the build made:
// the game context's work (seeds, fonts, preloaded sheets, volumes, the
// picture cache's folder), the launch image, the first frame whole, the
// shared sheets, the armatures' data and the programs during the loading
// screen (no other screen's sheet); sheets dropped by a purge and loaded
// again; the sound setting; the check of the resources the game cannot run
// without.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "ReferenceScreenshot.h"
#include "ShellTestFixture.h"
#include "app/GameContext.h"
#include "armature/ArmatureDataManager.h"
#include "audio/GSAudioManager.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Services.h"
#include "audio/SimpleAudioEngineOpenAL.h"
#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "common/Localization.h"
#include "engine/platform/TempFolder.h"
#include "engine/renderer/TextureReadback.h"
#include "common/ScreenPictures.h"
#include "model/GameRandom.h"
#include "model/GameSave.h"
#include "model/User.h"
#include "files/FileUtils.h"
#include "files/FileUtilsApple.h"
#include "platform/device/GEEAGLView.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Image.h"
#include "renderer/TextureCache.h"
#include "scene/Scene.h"
#include "scenes/LoadingScene.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "support/FrameTestSupport.h"

namespace ge::test {
namespace {

class StartupTest : public ShellTest {
protected:
    void TearDown() override {
        ShellTest::TearDown();
        Localization::destroyInstance();
        FileUtils::destroyInstance();
        FileUtilsApple::setResourceDirectory("");
    }
    void useBundle(const std::string& folder) {
        FileUtils::destroyInstance();
        FileUtilsApple::setResourceDirectory(folder);
    }
};

// The loading screen's frames until no sheet is pending (a few hundred at
// most).
void loadPendingSheets(ShellTestHost& host) {
    auto* context = static_cast<app::GameContext*>(GameContext::getInstance());
    for (int i = 0; i < 500 && context && context->hasPendingSheets(); ++i) host.frame(1);
}

bool sheetLoaded(const std::string& sheet) { return SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet); }

// The shared sheets (the static's and the pieces') and the loading screen's
// are in the sprite-frame cache, and its picture in the texture cache; no
// sheet of another screen is.
void expectStartSheetsLoaded() {
    EXPECT_EQ(app::GameContext::sharedSheets().size(), 12u);
    for (const std::string& sheet : app::GameContext::sharedSheets()) EXPECT_TRUE(sheetLoaded(sheet)) << sheet;
    for (const std::string& name : LoadingScene::pictures()) {
        if (name == LoadingScene::BACKGROUND) {
            EXPECT_NE(Director::getInstance()->getTextureCache()->getTextureForKey(name), nullptr);
        } else {
            EXPECT_TRUE(sheetLoaded(name)) << name;
        }
    }
    for (const char* other : {"grids.plist", "menu_title0.plist", "lb_tv_banner.plist", "c_1_ani.plist"})
        EXPECT_FALSE(sheetLoaded(other)) << other;
}

// Every armature file is in the registry under its name; their sheets are
// left to the screens that show them.
void expectArmaturesLoaded() {
    EXPECT_EQ(app::GameContext::armatureFiles().size(), 23u);
    for (const std::string& file : app::GameContext::armatureFiles()) {
        const std::string name = file.substr(0, file.find('.'));
        EXPECT_NE(armature::ArmatureDataManager::getInstance()->getArmatureData(name), nullptr) << file;
        EXPECT_NE(armature::ArmatureDataManager::getInstance()->getAnimationData(name), nullptr) << file;
    }
    for (const char* sheet : {"menu_fish0.plist", "game_bg_wave0.plist", "credit_bg_video0.plist"})
        EXPECT_FALSE(sheetLoaded(sheet)) << sheet;
}

// No sprite under `node` shows the white stand-in of a missing picture.
void expectNoStandIns(Node* node, Texture2D* standIn) {
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        EXPECT_NE(sprite->getTexture(), nullptr) << sprite->getName();
        if (standIn) {
            EXPECT_NE(sprite->getTexture(), standIn) << sprite->getName();
        }
    }
    for (Node* child : node->getChildren()) expectNoStandIns(child, standIn);
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Writes a PNG of `width` x `height`: transparent but for a red square of
// `square` pixels in its top-left corner.
void writePicture(const std::string& path, int width, int height, int square) {
    std::string pixels(static_cast<size_t>(width) * height * 4, '\0');
    for (int y = 0; y < std::min(square, height); ++y) {
        for (int x = 0; x < std::min(square, width); ++x)
            pixels.replace((static_cast<size_t>(y) * width + x) * 4, 4, "\xff\x00\x00\xff", 4);
    }
    Image image;
    ASSERT_TRUE(image.initWithRawData(reinterpret_cast<const unsigned char*>(pixels.data()),
                                      static_cast<ssize_t>(pixels.size()), width, height, 8, false));
    ASSERT_TRUE(image.saveToFile(path, false));
}

TEST_F(StartupTest, TheLaunchRunsTheContextsStartUpWork) {
    useBundle(GE_GAME_RESOURCE_DIR);
    std::srand(0);
    const int firstDraw = std::rand();
    GameRandom::seed(12345);

    launch(Size(640, 1136));
    GameContext* context = GameContext::getInstance();
    ASSERT_NE(context, nullptr);
    // The draws start over from the seed 0, the C library's too; the game's
    // own do whatever other libraries draw from rand() (the sound server's
    // client draws a dozen as it connects without a runtime folder).
    EXPECT_EQ(std::rand(), firstDraw);
    for (int i = 0; i < 12; ++i) std::rand();
    EXPECT_EQ(GameRandom::next(), firstDraw);

    FileUtils* files = FileUtils::getInstance();
    EXPECT_TRUE(app::GameContext::missingResources().empty());
    EXPECT_EQ(files->fullPathForFilename("erasbd.ttf").front(), '/') << "the fonts are mapped";
    EXPECT_TRUE(isDirectory(files->getWritablePath() + "upcache"));
    // The loading screen's sheets at once, the shared ones during its frames.
    EXPECT_EQ(context->getScreenPictures()->held(), LoadingScene::pictures());
    for (const std::string& name : LoadingScene::pictures())
        EXPECT_TRUE(context->getScreenPictures()->isLoaded(name)) << name;
    EXPECT_FALSE(sheetLoaded("tv.plist"));
    auto* shell = static_cast<app::GameContext*>(context);
    EXPECT_TRUE(shell->hasPendingSheets());
    loadPendingSheets(host);
    EXPECT_FALSE(shell->hasPendingSheets());
    expectStartSheetsLoaded();
    expectArmaturesLoaded();
    for (const char* frame : {"snow_0.png", "p_1_standup_0001.png", "p_11_show_0001.png"})
        EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName(frame), nullptr) << frame;
    for (const char* frame : {"grid_1.png", "menu_fish_0.png"})
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName(frame), nullptr) << frame;
    EXPECT_FLOAT_EQ(audio::SimpleAudioEngine::getInstance()->getBackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(audio::SimpleAudioEngine::getInstance()->getEffectsVolume(), 1.0f);

    host.frame(1);
    ASSERT_NE(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_TRUE(Director::getInstance()->getRunningScene()->isRunning());

    // Background and back: the sheets are added again.
    host.enterBackground();
    host.enterForeground();
    host.frame(1);
    expectStartSheetsLoaded();
}

// What the first frame shows is uploaded before it, and it shows the loading
// screen whole; the shared sheets, decoded on worker threads meanwhile, are
// uploaded by the loading screen's frames, then the other armatures are
// loaded and the programs of the other screens built, and no decoded
// picture is kept after its upload.
TEST_F(StartupTest, TheFirstFrameShowsTheWholeLoadingScreen) {
    useBundle(GE_GAME_RESOURCE_DIR);
    launch(Size(640, 1136));
    TextureCache* cache = Director::getInstance()->getTextureCache();
    armature::ArmatureDataManager* armatures = armature::ArmatureDataManager::getInstance();
    for (const std::string& name : LoadingScene::armatures())
        EXPECT_NE(armatures->getArmatureData(name), nullptr) << name;
    EXPECT_EQ(armatures->getArmatureData("game_bg_chair"), nullptr) << "the game screen's armature waits";

    // Nothing else is loaded until the first frame has been drawn.
    for (const std::string& sheet : app::GameContext::sharedSheets()) EXPECT_FALSE(sheetLoaded(sheet)) << sheet;
    Director* director = Director::getInstance();
    const unsigned int framesBefore = director->getTotalFrames();
    for (int i = 0; i < 5 && director->getTotalFrames() == framesBefore; ++i) host.frame(1);
    ASSERT_EQ(director->getTotalFrames(), framesBefore + 1);
    for (const std::string& sheet : app::GameContext::sharedSheets()) EXPECT_FALSE(sheetLoaded(sheet)) << sheet;
    Scene* scene = director->getRunningScene();
    ASSERT_NE(scene, nullptr);
    expectNoStandIns(scene, cache->getTextureForKey("/ge_2x2_white_image"));
    GEEAGLView* view = host.surface();
    EXPECT_TRUE(game_test::matchesReference("loading_first_frame", view->readPixels(0, 0, view->getWidth(), view->getHeight()),
                                            view->getWidth(), view->getHeight()));
    // The programs of the other screens wait for the later frames too.
    GLProgramCache* programs = GLProgramCache::getInstance();
    EXPECT_EQ(programs->findGLProgram("ShaderPosition_uColor"), nullptr);

    loadPendingSheets(host);
    expectStartSheetsLoaded();
    expectArmaturesLoaded();
    for (const std::string& key : app::GameContext::programKeys())
        EXPECT_NE(programs->findGLProgram(key), nullptr) << key;
    EXPECT_FALSE(cache->isPreloading());
    EXPECT_EQ(Image::getLiveBytes(), 0);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene) << "still the loading screen";
}

// The purge on entering the background drops the sheets no node shows; the
// return loads them again (decoded on worker threads) with the same pictures,
// the shared sheets and those the screen pictures hold, and the sheets'
// frames use the new textures.
TEST_F(StartupTest, SheetsDroppedByAPurgeComeBackWithTheSamePictures) {
    useBundle(GE_GAME_RESOURCE_DIR);
    launch(Size(640, 960));
    loadPendingSheets(host);
    // The board's sheet held beside the loading screen's, never shown.
    ScreenPictures* held = GameContext::getInstance()->getScreenPictures();
    std::vector<std::string> names = LoadingScene::pictures();
    names.push_back("grids.plist");
    held->show(names);
    held->load(std::numeric_limits<double>::infinity());
    host.frame(1);  // the frames made meanwhile leave the autorelease pool
    TextureCache* cache = Director::getInstance()->getTextureCache();
    struct Picture {
        const char* file;
        bool shown;  // by the loading screen, so kept by the purge
        std::string path;
        int wide = 0, high = 0;
        std::vector<uint8_t> pixels;
    };
    std::vector<Picture> pictures = {
        {"tv.pvr.gez", false, {}, 0, 0, {}},
        {"grids.pvr.gez", false, {}, 0, 0, {}},
        {"p_1_ani.pvr.gez", false, {}, 0, 0, {}},
        {"load_wave0.pvr.gez", true, {}, 0, 0, {}}};
    for (Picture& picture : pictures) {
        picture.path = FileUtils::getInstance()->fullPathForFilename(picture.file);
        Texture2D* texture = cache->getTextureForKey(picture.path);
        ASSERT_NE(texture, nullptr) << picture.file;
        picture.wide = texture->getPixelsWide();
        picture.high = texture->getPixelsHigh();
        picture.pixels = readTexture(texture->getName(), picture.wide, picture.high);
    }

    host.enterBackground();
    for (const Picture& picture : pictures)
        EXPECT_EQ(cache->getTextureForKey(picture.path) != nullptr, picture.shown) << picture.file;
    host.enterForeground();
    host.frame(1);

    for (const std::string& name : names) EXPECT_TRUE(held->isLoaded(name)) << name;
    for (const std::string& sheet : app::GameContext::sharedSheets()) EXPECT_TRUE(sheetLoaded(sheet)) << sheet;
    EXPECT_FALSE(cache->isPreloading());
    for (const Picture& picture : pictures) {
        Texture2D* texture = cache->getTextureForKey(picture.path);
        ASSERT_NE(texture, nullptr) << picture.file;
        ASSERT_EQ(texture->getPixelsWide(), picture.wide) << picture.file;
        ASSERT_EQ(texture->getPixelsHigh(), picture.high) << picture.file;
        EXPECT_TRUE(readTexture(texture->getName(), picture.wide, picture.high) == picture.pixels) << picture.file;
    }
    SpriteFrame* grid = SpriteFrameCache::getInstance()->getSpriteFrameByName("grid_1.png");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getTexture(), cache->getTextureForKey(pictures[1].path));
}

// main's first step installs the director; refused (the engine's services
// were made plain before), the start ends there, with one line that says so.
TEST(DirectorAtStartTest, ARefusedInstallEndsTheStartWithOneLine) {
    // The child starts the test program afresh: a child forked from this
    // process would hold none of the threads earlier tests left (the
    // desktop libraries' own among them), and the leak check at its exit
    // would count what those threads hold.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_TRUE(AppDelegate::installDirector()) << "the test program's own director";
    EXPECT_EXIT(
        {
            if (Director* director = Director::getInstanceIfCreated()) endDirector(director);
            Services::setMaker(nullptr);
            Services::getInstance();
            std::exit(AppDelegate::installDirector() ? 0 : 3);
        },
        ::testing::ExitedWithCode(3),
        "^Quorvel: Varn cannot start: the engine's services were made before its director was installed");
}

TEST_F(StartupTest, TheLaunchImageFillsTheVisibleHeightCentred) {
    TempFolder bundle;
    useBundle(bundle.path());
    // A red portrait picture of 100 x 200 pixels.
    writePicture(bundle / "Default-Portrait~ipad.png", 100, 200, 200);

    launch(Size(640, 1136));
    // The launch made the application's context, the only kind there is.
    static_cast<app::GameContext*>(GameContext::getInstance())->showLaunchImage();
    // 1363 design points high, so 681.5 wide around the centre: on this
    // screen (768 visible points across 640 pixels) pixels 37 to 603.
    const struct {
        int x, y;
        bool red;
    } cases[] = {{320, 568, true}, {45, 20, true}, {595, 1120, true}, {25, 568, false}, {620, 568, false}};
    for (const auto& c : cases) {
        const RGBA pixel = host.pixelAt(c.x, c.y);
        EXPECT_EQ(pixel[0] > 200 && pixel[1] < 50, c.red) << c.x << "," << c.y;
    }
}

TEST_F(StartupTest, TheCornerPictureLiesTurnedInEveryScreenCorner) {
    TempFolder bundle;
    useBundle(bundle.path());
    // Only the picture's top-left corner is drawn.
    writePicture(bundle / "corner.png", 467, 597, 40);
    launch(Size(640, 1136));
    host.frame(1);
    // Design-to-pixel scale 1136 / 1363: each copy covers 389 x 498 pixels
    // (498 x 389 when turned); the red square lands in each screen corner.
    const struct {
        int x, y;
        bool red;
    } cases[] = {{5, 5, true},      {634, 5, true},      {634, 1130, true}, {5, 1130, true},
                 {320, 568, false}, {250, 470, false},  {380, 5, false},   {5, 380, false},
                 {160, 1130, false}};
    for (const auto& c : cases) {
        const RGBA pixel = host.pixelAt(c.x, c.y);
        EXPECT_EQ(pixel[0] > 200 && pixel[1] < 50, c.red) << c.x << "," << c.y;
    }
}

TEST_F(StartupTest, GoingToTheBackgroundAndClosingTheWindowAskForTheGameToBeSaved) {
    launch(Size(640, 960));
    host.frame(1);
    int notices = 0;
    EventListenerCustom* listener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        GameSave::EVENT_NOTICE_SAVE_GAME, [&notices](EventCustom*) { ++notices; });
    host.enterBackground();
    EXPECT_EQ(notices, 1);
    host.enterForeground();
    host.frame(1);
    EXPECT_EQ(notices, 1);
    // Closing from the foreground takes the background path first.
    host.closeWindow();
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(host.platform()->isTerminated());
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

// A launch that ends before the context's init (its window did not open)
// waits for the sound device it began to open and closes it.
TEST_F(StartupTest, ALaunchEndedBeforeItsInitClosesTheSoundItBeganToOpen) {
    useBundle(GE_GAME_RESOURCE_DIR);
    ge::SimpleAudioEngine::end();
    ASSERT_EQ(GSAudioManager::sharedManagerState(), GSAudioManager::kAMStateUninitialised);
    {
        app::GameContext context;
        context.prepareLaunch();
        EXPECT_NE(GSAudioManager::sharedManagerState(), GSAudioManager::kAMStateUninitialised);
    }
    EXPECT_EQ(GSAudioManager::sharedManagerState(), GSAudioManager::kAMStateUninitialised);
    Director::getInstance()->getTextureCache()->endPreloading();  // the first pictures it began to decode
}

TEST_F(StartupTest, TheSoundSettingSetsTheVolumes) {
    launch(Size(640, 960));
    GameContext* context = GameContext::getInstance();
    audio::SimpleAudioEngine* audio = audio::SimpleAudioEngine::getInstance();
    const struct {
        int state;
        float music, effects;
    } cases[] = {{1, 0.0f, 0.0f}, {0, 0.3f, 1.0f}, {2, 0.3f, 1.0f}, {1, 0.0f, 0.0f}, {-1, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        context->getUser()->setSoundState(c.state);
        context->applySoundSetting();
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.music) << c.state;
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.effects) << c.state;
    }
    context->getUser()->setSoundState(0);
}

TEST_F(StartupTest, MissingResourcesAreNamedInOneMessage) {
    TempFolder bundle;
    useBundle(bundle.path());
    bundle.write("localizable", "{\"font_name\": ");
    const std::vector<std::string> missing = app::GameContext::missingResources();
    for (const char* name : {"localizable", "erasbd.ttf", "LondrinaSolid-Regular.ttf", "grids.plist", "p_1_ani.plist",
                             "p_11_ani.plist"}) {
        EXPECT_NE(std::find(missing.begin(), missing.end(), name), missing.end()) << name;
    }
    EXPECT_EQ(std::find(missing.begin(), missing.end(), "font_name"), missing.end()) << "a key is no file";
    const std::string message = app::GameContext::missingResourcesMessage(missing);
    EXPECT_NE(message.find("grids.plist"), std::string::npos);
    EXPECT_NE(message.find("make play"), std::string::npos);

    // A readable table whose font is not installed names the font.
    Localization::destroyInstance();
    FileUtils::getInstance()->purgeCachedEntries();
    bundle.write("localizable", "{\"font_name\": \"NoSuchFont.ttf\"}");
    const std::vector<std::string> again = app::GameContext::missingResources();
    EXPECT_EQ(std::count(again.begin(), again.end(), "localizable"), 0);
    EXPECT_EQ(std::count(again.begin(), again.end(), "NoSuchFont.ttf"), 1);
}

}  // namespace
}  // namespace ge::test
