#include "app/GameContext.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/AppController.h"
#include "app/StartupPhases.h"
#include "armature/ArmatureDataManager.h"
#include "audio/GSAudioManager.h"
#include "audio/SimpleAudioEngine.h"
#include "director/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/ZipUtils.h"
#include "common/GameClock.h"
#include "common/ScreenPictures.h"
#include "common/JsonConverter.h"
#include "common/Localization.h"
#include "desktop/OAuthSignIn.h"
#include "model/BoardServices.h"
#include "model/GameRandom.h"
#include "model/GameSave.h"
#include "model/Piece.h"
#include "model/TextureKey.h"
#include "model/User.h"
#include "model/UserServices.h"
#include "files/FileUtils.h"
#include "gl/GLFunctions.h"
#include "platform/GLView.h"
#include "platform/linux/text/PangoTextRenderer.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "scenes/GameScreens.h"
#include "scenes/GuideScene.h"
#include "scenes/LoadingScene.h"
#include "services/LocalFileUtils.h"
#include "services/NativeIOS.h"
#include "services/Server.h"
#include "services/SocialExt.h"
#include "services/ZVKSpriteURL.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"

namespace app {

namespace {

const char* const kLaunchImage = "Default-Portrait~ipad.png";
const char* const kFontFiles = "font_files.plist";
const char* const kFontFamilies = "font_families.conf";
// The loading screen's frames upload pending sheets for this long each.
constexpr double kPendingSheetsSlice = 0.006;
const char* const kPendingSheetsKey = "pending_sheets";

// The texture a sheet names ("metadata" / "textureFileName", beside the
// sheet), else the sheet's name with ".png"; empty when the sheet cannot be
// read as a dictionary of frames.
std::string sheetTexture(const std::string& sheet) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(sheet);
    const ge::ValueMap dict = files->getValueMapFromFile(path);
    if (dict.find("frames") == dict.end()) return "";
    std::string texture;
    auto metadata = dict.find("metadata");
    if (metadata != dict.end() && metadata->second.getType() == ge::Value::Type::MAP) {
        const ge::ValueMap& meta = metadata->second.asValueMap();
        auto name = meta.find("textureFileName");
        if (name != meta.end()) texture = name->second.asString();
    }
    if (texture.empty()) texture = sheet.substr(0, sheet.rfind('.')) + ".png";
    return files->fullPathFromRelativeFile(texture, path);
}

// The texture of a sheet whose plist and texture are both there; empty
// otherwise.
std::string completeSheetTexture(const std::string& sheet) {
    const std::string texture = sheetTexture(sheet);
    return !texture.empty() && ge::FileUtils::getInstance()->isFileExist(texture) ? texture : "";
}

bool sheetIsComplete(const std::string& sheet) { return !completeSheetTexture(sheet).empty(); }

ge::TextureCache* textureCache() { return ge::Director::getInstance()->getTextureCache(); }

// The board's services: the current context's, looked up at each use.
class ContextBoardServices : public BoardServices {
public:
    User* getUser() override {
        ::GameContext* context = GameContext::getInstance();
        return context ? context->getUser() : nullptr;
    }
    GameSave* getGameSave() override {
        ::GameContext* context = GameContext::getInstance();
        return context ? context->getGameSave() : nullptr;
    }
    void removeFile(const std::string& path) override {
        ::GameContext* context = GameContext::getInstance();
        if (context && context->getLocalFileUtils()) context->getLocalFileUtils()->removeFile(path);
    }
};

// The player record's services: the current context's native services,
// social log-in and game server; the game clock and nothing else without a
// context.
class ContextUserServices : public UserServices {
public:
    double getCurrentTime() override {
        ::GameContext* context = GameContext::getInstance();
        NativeIOS* native = context ? context->getNativeIOS() : nullptr;
        return native ? native->getCurrentTime() : GameClock::now();
    }
    bool isAutoLogin() override {
        ::GameContext* context = GameContext::getInstance();
        return context && context->getSocial()->isAutoLogin();
    }
    void login() override {
        if (::GameContext* context = GameContext::getInstance()) context->getServer()->login();
    }
    void updateUser() override {
        if (::GameContext* context = GameContext::getInstance()) context->getServer()->updateUser();
    }
    void postScore() override {
        if (::GameContext* context = GameContext::getInstance()) context->getServer()->postScore();
    }
};

// A font file the lookup dictionary maps to an installed file.
bool fontIsInstalled(const std::string& font) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(font);
    return path != font && files->isFileExist(path);
}

}  // namespace

GameContext::GameContext() {
    _social = new SocialExt();
    _server = new Server();
    _gameSave = new GameSave();
    _localFileUtils = new LocalFileUtils();
    _nativeIOS = new NativeIOS();
    _screenPictures = new ScreenPictures();
    static ContextUserServices userServices;
    _user = new User(&userServices);
    static ContextBoardServices boardServices;
    setBoardServices(&boardServices);
    // The browser's sign-in answers reach the networks' glue the way any
    // address opened for the game does.
    OAuthSignIn::setOpenURLHandler(&AppController::openURL);
}

GameContext::~GameContext() {
    // A launch that ended before init (the window did not open) does not
    // leave the sound device's opening running into the process's exit.
    if (_openingSound) ge::GSAudioManager::end();
    withdraw();
    ge::Director* director = ge::Director::getInstanceIfCreated();
    if (director && director->getScheduler()) director->getScheduler()->unschedule(kPendingSheetsKey, this);
    delete _user;
    delete _social;
    delete _server;
    delete _gameSave;
    delete _localFileUtils;
    delete _nativeIOS;
    delete _screenPictures;
    armature::ArmatureDataManager::destroyInstance();
    ge::SpriteFrameCache::destroyInstance();
}

const std::vector<std::string>& GameContext::sharedSheets() {
    static const std::vector<std::string> sheets = [] {
        std::vector<std::string> list = {"tv.plist"};
        list.insert(list.end(), Piece::sheets().begin(), Piece::sheets().end());
        return list;
    }();
    return sheets;
}

const std::vector<std::string>& GameContext::programKeys() {
    // Sprites, the corner pictures and the intro's movie; labels; colour
    // layers; clipping stencils; their masks; the drawn shapes.
    static const std::vector<std::string> keys = {
        "ShaderPositionTextureColor", "ShaderPositionTextureColor_noMVP", "ShaderLabelNormal",
        "ShaderPositionColor_noMVP",  "ShaderPositionTextureColorAlphaTest_NoMV", "ShaderPosition_uColor",
        "ShaderPositionLengthTextureColor"};
    return keys;
}

const std::vector<std::string>& GameContext::armatureFiles() {
    static const std::vector<std::string> files = {
        "game_bg_chair.ExportJson",    "game_bg_boat.ExportJson",     "game_bg_tree_1.ExportJson",
        "game_bg_wave.ExportJson",     "data_scene_bg_tree.ExportJson", "data_scene_wave.ExportJson",
        "data_scene_floating.ExportJson", "credit_bg_wave.ExportJson", "credit_bg_video.ExportJson",
        "arena_bg_wave.ExportJson",    "btn_arena.ExportJson",        "btn_credit.ExportJson",
        "btn_setting.ExportJson",      "btn_notice.ExportJson",       "menu_title.ExportJson",
        "menu_wave.ExportJson",        "menu_fish.ExportJson",        "how_to_play.ExportJson",
        "how_to_play_wave.ExportJson", "load_flower.ExportJson",      "load_wave.ExportJson",
        "load_circle_w.ExportJson",    "load_circle_y.ExportJson"};
    return files;
}

void GameContext::prepareLaunch() {
    if (_launchPrepared) return;
    _launchPrepared = true;
    ge::ZipUtils::setEncryptionKey(kGameTextureKey[0], kGameTextureKey[1], kGameTextureKey[2], kGameTextureKey[3]);
    ge::Image::setPVRImagesHavePremultipliedAlpha(true);
    // The sound device can take a while to open (a sound server to reach);
    // it opens on a thread of its own. init waits for it.
    _openingSound = ge::GSAudioManager::sharedManagerState() == ge::GSAudioManager::kAMStateUninitialised;
    ge::GSAudioManager::initAsynchronously(ge::kAMM_FxPlusMusicIfNoOtherAudio);
    // What the first frame shows starts decoding on worker threads now; init
    // queues the shared sheets after these.
    _screenPictures->show(LoadingScene::pictures());
    if (ge::TextureCache* textures = textureCache()) textures->preloadImages({kLaunchImage});
}

void GameContext::init() {
    prepareLaunch();
    _openingSound = false;
    // The sound engine is made before the seeding: what the sound server's
    // client draws from the C library's generator as it connects is drawn by
    // then.
    StartupPhases::get().begin("sound");
    audio::SimpleAudioEngine::getInstance();
    StartupPhases::get().begin("fonts");
    GameRandom::seed(0);
    loadFontMapping();
    const std::string pictures = ge::FileUtils::getInstance()->getWritablePath() + "upcache";
    _localFileUtils->createDirectory(pictures);
    ZVKSpriteURL::setCacheDirectory(pictures);
    StartupPhases& phases = StartupPhases::get();
    phases.begin("sprite sheets");
    // The shared sheets decode on worker threads while the loading screen's
    // pictures, decoded by now or soon, are uploaded; the loading screen's
    // frames add them.
    _pendingSheets.clear();
    _nextPending = 0;
    std::vector<std::string> shared;
    for (const std::string& sheet : sharedSheets()) {
        _pendingSheets.push_back(sheet);
        const std::string texture = completeSheetTexture(sheet);
        if (!texture.empty()) shared.push_back(texture);
    }
    if (ge::TextureCache* textures = textureCache()) textures->preloadImages(shared);
    _screenPictures->load(std::numeric_limits<double>::infinity());
    // The loading screen's armatures now, the others after the pending sheets.
    phases.begin("armatures");
    _pendingArmatures.clear();
    _nextArmature = 0;
    const std::vector<std::string>& shown = LoadingScene::armatures();
    for (const std::string& file : armatureFiles()) {
        if (std::find(shown.begin(), shown.end(), file.substr(0, file.find('.'))) != shown.end())
            loadArmature(file);
        else
            _pendingArmatures.push_back(file);
    }
    // The programs too, once those are loaded.
    _pendingPrograms = programKeys().size();
    _nextProgram = 0;
    applySoundSetting();
    phases.end();
}

void GameContext::loadFontMapping() {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    files->loadFilenameLookupDictionaryFromFile(kFontFiles);
    const std::string families = files->fullPathForFilename(kFontFamilies);
    if (!files->isFileExist(families) || !ge::PangoTextRenderer::addConfigFile(families))
        ge::log("GameContext: no font aliases (%s); system fonts fall back to the default", kFontFamilies);
}

void GameContext::loadSheet(const std::string& sheet) {
    if (!sheetIsComplete(sheet)) {
        ge::log("GameContext: the sprite sheet %s or its texture is missing; its pictures are left out", sheet.c_str());
        return;
    }
    ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
}

bool GameContext::loadPendingSheets(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    const bool unbounded = std::isinf(seconds);
    bool loaded = false;
    while (hasPendingSheets()) {
        if (_nextPending < _pendingSheets.size()) {
            loadSheet(_pendingSheets[_nextPending++]);
        } else if (_nextArmature < _pendingArmatures.size()) {
            loadArmature(_pendingArmatures[_nextArmature++]);
        } else if (unbounded || !loaded) {
            buildNextProgram();
            if (!unbounded) break;
        } else {
            break;
        }
        loaded = true;
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds) break;
    }
    if (hasPendingSheets()) return false;
    _pendingSheets.clear();
    _nextPending = 0;
    _pendingArmatures.clear();
    _nextArmature = 0;
    // The start-up's preloads are all taken by now.
    if (ge::TextureCache* textures = textureCache()) textures->endPreloading();
    return true;
}

void GameContext::buildNextProgram() {
    const std::string& key = programKeys()[_nextProgram++];
    if (ge::glFunctionsLoaded()) ge::GLProgramCache::getInstance()->getGLProgram(key);
}

void GameContext::loadArmature(const std::string& file) {
    if (!ge::FileUtils::getInstance()->isFileExist(file)) {
        ge::log("GameContext: the armature file %s is missing; its animation is left out", file.c_str());
        return;
    }
    armature::ArmatureDataManager::getInstance()->addArmatureFileInfo(file, false);
}

void GameContext::applySoundSetting() {
    audio::SimpleAudioEngine* audio = audio::SimpleAudioEngine::getInstance();
    switch (_user->getSoundState()) {
        case 0:
            audio->setBackgroundMusicVolume(0.3f);
            audio->setEffectsVolume(1.0f);
            break;
        case 1:
            audio->setBackgroundMusicVolume(0.0f);
            audio->setEffectsVolume(0.0f);
            break;
        default:
            break;
    }
}

void GameContext::showLaunchImage() {
    ge::Director* director = ge::Director::getInstance();
    ge::GLView* glview = director->getOpenGLView();
    if (!glview) return;
    ge::Sprite* picture = ge::Sprite::create(kLaunchImage);
    if (!picture) return;
    const float height = picture->getContentSize().height;
    if (height > 0) picture->setScale(director->getVisibleSize().height / height);
    picture->setPosition(director->getWinSize().width / 2, director->getWinSize().height / 2);
    picture->visit();
    ge::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    director->pushMatrix(ge::Director::MatrixStackType::MODELVIEW);
    director->getRenderer()->render();
    director->popMatrix(ge::Director::MatrixStackType::MODELVIEW);
    glview->swapBuffers();
    // Drawn once a run: its picture leaves the cache (the sprite keeps it
    // until the frame's pool drains).
    ge::TextureCache* cache = director->getTextureCache();
    if (cache && cache->getTextureForKey(kLaunchImage) == picture->getTexture()) cache->removeTextureForKey(kLaunchImage);
}

void GameContext::onEnterBackground() {
    _gameSave->noticeSave();
    ge::Director::getInstance()->purgeCachedData();
}

void GameContext::onEnterForeground() {
    // Decoded on worker threads together, then added.
    ge::TextureCache* textures = textureCache();
    if (textures) {
        std::vector<std::string> shared;
        for (const std::string& sheet : sharedSheets()) {
            if (!ge::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet))
                shared.push_back(completeSheetTexture(sheet));
        }
        textures->preloadImages(shared);
    }
    _screenPictures->reload();
    for (const std::string& sheet : sharedSheets()) loadSheet(sheet);
    if (textures) textures->endPreloading();
    // What changed on the server while the game was away.
    if (!_server->hasRealtimeLeaderboard() || _social->isLoggedIn()) {
        _server->requestUserData();
        _server->requestRealtimeLeaderboard();
    }
    // The intro video goes on where it stopped.
    if (auto* intro = dynamic_cast<GuideScene*>(ge::Director::getInstance()->getRunningScene())) intro->resumeVideo();
}

void GameContext::runLoadingScene() {
    registerGameScreens();
    ge::Director* director = ge::Director::getInstance();
    if (LoadingScene* loading = LoadingScene::create()) {
        director->runWithScene(loading);
    } else {
        ge::log("GameContext: the loading screen cannot be made");
    }
    // The other sheets, a slice of each frame while the loading screen
    // shows (its animations go on meanwhile), from the frame after its first:
    // that one draws as soon as what it shows is there.
    if (!hasPendingSheets()) return;
    const unsigned int firstFrame = director->getTotalFrames();
    director->getScheduler()->schedule(
        [this, firstFrame](float) {
            ge::Director* director = ge::Director::getInstance();
            if (director->getTotalFrames() == firstFrame) return;
            if (loadPendingSheets(kPendingSheetsSlice)) director->getScheduler()->unschedule(kPendingSheetsKey, this);
        },
        this, 0.0f, false, kPendingSheetsKey);
}

std::vector<std::string> GameContext::missingResources() {
    loadFontMapping();
    std::vector<std::string> missing;
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string table = files->getStringFromFile("localizable");
    ge::ValueMap strings;
    if (table.empty() || !JsonConverter::getInstance()->parseValueMap(table.c_str(), table.size(), strings))
        missing.push_back("localizable");
    std::vector<std::string> fonts = {"erasbd.ttf", "LondrinaSolid-Regular.ttf"};
    // The localized texts' font, when the table names one.
    const std::string textFont = ge::Localization::getInstance()->getString("font_name");
    if (textFont != "font_name") fonts.push_back(textFont);
    for (const std::string& font : fonts) {
        if (!fontIsInstalled(font)) missing.push_back(font);
    }
    std::vector<std::string> boardSheets = {"grids.plist"};
    for (int level = 1; level <= 11; ++level) boardSheets.push_back("p_" + std::to_string(level) + "_ani.plist");
    for (const std::string& sheet : boardSheets) {
        if (!sheetIsComplete(sheet)) missing.push_back(sheet);
    }
    return missing;
}

std::string GameContext::missingResourcesMessage(const std::vector<std::string>& missing) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    return "The game cannot start: these resources are missing or damaged: " + names +
           ". The build makes them: run `make play`, or build the target ge_game_resources "
           "(cmake --build <build tree> --target ge_game_resources); the fonts come from the Debian packages of "
           "scripts/packages.txt (scripts/install-deps).";
}

}  // namespace app
