#pragma once
// The game context itself (what the layers below see of it is the
// GameContext of model/GameContext.h): it makes the services, gives the
// player record and the boards what they use (model/UserServices.h,
// model/BoardServices.h), and does the start-up work: seeds, texture
// settings, fonts, the first screen's sheets and the one every screen
// shares, the armatures' data, volumes, the launch image, and the background
// and foreground steps. Each screen's own sheets come and go with it
// (common/ScreenPictures.h, scenes/ScreenChange.h).
#include <cstddef>
#include <string>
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
    // loading screen's sheets and picture, the launch picture) on worker
    // threads. Once only; init does it when not done.
    void prepareLaunch();
    // prepareLaunch when not done; makes the sound engine (waiting for the
    // sound device), then seeds the random generators with 0, maps the
    // fonts, makes the picture cache's directory and gives it to
    // ZVKSpriteURL, loads the loading screen's sheets and picture and its
    // armatures (the shared sheets, decoded meanwhile, and the other
    // armatures are left pending: see loadPendingSheets), and sets the
    // volumes. Armatures are read without their sheets: each screen's
    // pictures hold those.
    void init();
    // The pending sheets, then the pending armatures, for about `seconds`;
    // then the GL programs of programKeys() not built yet, one a call, in a
    // call that loaded nothing else (each takes milliseconds on a software
    // rasteriser), all at once when `seconds` is infinite. True when nothing
    // is left. A sheet that is missing or names a missing texture is logged
    // by name and skipped; so is a missing armature file.
    bool loadPendingSheets(double seconds) override;
    // Whether sheets, armatures or programs are pending.
    bool hasPendingSheets() const {
        return _nextPending < _pendingSheets.size() || _nextArmature < _pendingArmatures.size() ||
               _nextProgram < _pendingPrograms;
    }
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
    // The shared sheets and the screen's pictures again (the purge may have
    // dropped frames); then, without a cached live leaderboard or while
    // logged in, the server's user data and leaderboard; then the intro
    // video resumes when it is showing.
    void onEnterForeground();

    // The sheets held for the whole run: the static of a change of screen,
    // which every screen shows, and the pieces', which the board and the
    // collection of four screens of six show (and which would cost each
    // change to them a tenth of a second and more to upload again).
    static const std::vector<std::string>& sharedSheets();
    // The armature files whose data is read at the start, in loading order.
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
    // Adds a sheet to the sprite-frame cache (a missing one is logged).
    void loadSheet(const std::string& sheet);
    // Adds one armature file's data to the registry, without its sheets (a
    // missing one is logged).
    void loadArmature(const std::string& file);
    // Builds programKeys()[_nextProgram] (without GL, nothing) and moves on.
    void buildNextProgram();

    // Sheets left for the loading screen.
    std::vector<std::string> _pendingSheets;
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
