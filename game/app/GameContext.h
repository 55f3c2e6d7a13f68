#pragma once
// The game context itself (what the layers below see of it is the
// GameContext of model/GameContext.h): it makes the services, gives the
// player record and the boards what they use (model/UserServices.h,
// model/BoardServices.h), and does the start-up work: seeds, texture
// settings, fonts, the preloading of sprite sheets, volumes, the launch
// image, and the background and foreground steps.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "model/GameContext.h"

namespace app {

class GameContext final : public ::GameContext {
public:
    // Becomes the instance, then creates the services in order, the player
    // record last (it reaches the others, through its UserServices, while it
    // loads).
    GameContext();
    ~GameContext() override;

    // The launch's work that needs no window, begun before the window opens
    // so that it runs while the window is made: sets the texture key and the
    // premultiplied PVR images, starts opening the sound device on a thread
    // of its own, and starts decoding what the first frame shows (the
    // loading screen's sheets, the launch picture, the loading screen's
    // picture) on worker threads. Once only; init does it when not done.
    void prepareLaunch();
    // prepareLaunch when not done; makes the sound engine (waiting for the
    // sound device), then seeds the random generators with 0, maps the
    // fonts, makes the picture cache's directory and gives it to
    // ZVKSpriteURL, loads the sprite sheets and the armatures the loading
    // screen shows (the other sheets, in their loading order, are decoded
    // meanwhile and left pending with the other armatures: see
    // loadPendingSheets), and sets the volumes.
    void init();
    // Adds every sheet of sheetFiles() to the sprite-frame cache (a sheet that
    // is missing or names a missing texture is logged by name and skipped),
    // then the armatures and programs still pending. Nothing is pending
    // afterwards.
    void loadSpriteFrames();
    // The pending sheets, then the pending armatures, for about `seconds`;
    // then the GL programs of programKeys() not built yet, one a call, in a
    // call that loaded nothing else (each takes milliseconds on a software
    // rasteriser), all at once when `seconds` is infinite. True when nothing
    // is left.
    bool loadPendingSheets(double seconds) override;
    // Whether sheets, armatures or programs are pending.
    bool hasPendingSheets() const {
        return _nextPending < _pendingSheets.size() || _nextArmature < _pendingArmatures.size() ||
               _nextProgram < _pendingPrograms;
    }
    // Loads every armature file of armatureFiles() into the armature
    // registry; a missing file is logged by name and skipped. Nothing is
    // pending afterwards.
    void loadArmatures();
    void applySoundSetting() override;
    // Draws the launch picture into one frame: scaled to the visible height,
    // centred. A missing picture draws nothing.
    void showLaunchImage();
    // Registers the game's screens and runs the first one, the loading
    // screen, at once (no scene change); its frames after the first load the
    // pending sheets.
    void runLoadingScene();
    // The save notice, then the director's cache purge.
    void onEnterBackground();
    // The sprite sheets again (the purge may have dropped frames); then,
    // without a cached live leaderboard or while logged in, the server's user
    // data and leaderboard; then the intro video resumes when it is showing.
    void onEnterForeground();

    // The preloaded sheets, in loading order.
    static const std::vector<std::string>& sheetFiles();
    // The preloaded armature files, in loading order.
    static const std::vector<std::string>& armatureFiles();
    // The built-in GL programs the game's screens draw with. Built when first
    // asked for, they are asked for by the loading screen's frames (init
    // leaves them pending), so that none is built in a frame of play.
    static const std::vector<std::string>& programKeys();
    // Reads the font mapping of the bundle: the file-name lookup dictionary
    // of the font files and the fontconfig aliases of the system font names.
    static void loadFontMapping();
    // The resources the game cannot run without (the board's sheets with
    // their textures, the fonts, the string table) that are missing or
    // unreadable; empty when all are there. Reads the font mapping first.
    static std::vector<std::string> missingResources();
    // One message naming the missing resources and how to build them.
    static std::string missingResourcesMessage(const std::vector<std::string>& missing);

private:
    // loadSpriteFrames with the sheets' textures known (empty: not complete).
    void loadSpriteFrames(const std::vector<std::string>& textures);
    // Adds sheet sheetFiles()[index], whose texture is `texture` (empty: the
    // sheet is logged as missing).
    void loadSheet(size_t index, const std::string& texture);
    // Adds one armature file to the registry (a missing one is logged).
    void loadArmature(const std::string& file);
    // Builds programKeys()[_nextProgram] (without GL, nothing) and moves on.
    void buildNextProgram();

    // Sheets left for the loading screen: {index in sheetFiles(), texture}.
    std::vector<std::pair<size_t, std::string>> _pendingSheets;
    size_t _nextPending = 0;
    // Armature files left for the loading screen, in loading order.
    std::vector<std::string> _pendingArmatures;
    size_t _nextArmature = 0;
    // programKeys() up to _pendingPrograms are left for the loading screen.
    size_t _pendingPrograms = 0;
    size_t _nextProgram = 0;
    bool _launchPrepared = false;
    // prepareLaunch started opening the sound device and init has not run.
    bool _openingSound = false;
};

}  // namespace app
