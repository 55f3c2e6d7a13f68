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

    // Seeds the random generators with 0, sets the texture key and the
    // premultiplied PVR images, maps the fonts, makes the picture cache's
    // directory and gives it to ZVKSpriteURL, loads the sprite sheets the
    // loading screen shows (the others, in their loading order, are decoded
    // meanwhile and left pending: see loadPendingSheets), the armatures, and
    // sets the volumes.
    void init();
    // Adds every sheet of sheetFiles() to the sprite-frame cache; a sheet that
    // is missing or names a missing texture is logged by name and skipped.
    // Nothing is pending afterwards.
    void loadSpriteFrames();
    bool loadPendingSheets(double seconds) override;
    bool hasPendingSheets() const { return _nextPending < _pendingSheets.size(); }
    // Loads every armature file of armatureFiles() into the armature
    // registry; a missing file is logged by name and skipped.
    void loadArmatures();
    void applySoundSetting() override;
    // Draws the launch picture into one frame: scaled to the visible height,
    // centred. A missing picture draws nothing.
    void showLaunchImage();
    // Registers the game's screens and runs the first one, the loading
    // screen, at once (no scene change); its frames load the pending sheets.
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

    // Sheets left for the loading screen: {index in sheetFiles(), texture}.
    std::vector<std::pair<size_t, std::string>> _pendingSheets;
    size_t _nextPending = 0;
};

}  // namespace app
