#pragma once
// The one object that owns the game's long-lived services; every scene, panel
// and service reaches them through GameContext::getInstance.
//
// This is what the layers see of it, declared and defined here, below every
// layer that reaches it: the instance, the getters and what a board uses.
// The context itself is app::GameContext (app/GameContext.h), at the top: it
// makes the concrete services, knows the screens and does the start-up work.
// The model does not reach it: the player record and the board are handed
// what they use.
#include <string>

class BoardServices;
class GameSave;
class LocalFileUtils;
class NativeIOS;
class ScreenPictures;
class Server;
class Social;
class User;

class GameContext {
public:
    // The context, or null before it is constructed.
    static GameContext* getInstance();

    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    User* getUser() const { return _user; }
    Social* getSocial() const { return _social; }
    Server* getServer() const { return _server; }
    GameSave* getGameSave() const { return _gameSave; }
    LocalFileUtils* getLocalFileUtils() const { return _localFileUtils; }
    NativeIOS* getNativeIOS() const { return _nativeIOS; }
    // The sheets and pictures of the screen on show.
    ScreenPictures* getScreenPictures() const { return _screenPictures; }

    // The player record, the game server and the screen pictures of the
    // context of the moment; null without a context.
    static User* currentUser();
    static Server* currentServer();
    static ScreenPictures* currentScreenPictures();

    // What a board uses (the player record, the game save, the file
    // utilities' removal): those of the context of the moment, looked up at
    // each use, so a board that outlives its context reaches nothing. Null
    // before the first context is constructed.
    static BoardServices* getBoardServices();

    // Music 0.3 and effects 1.0 with sound on (0), both 0 with sound off (1);
    // any other setting changes nothing.
    virtual void applySoundSetting() = 0;
    // Adds the shared sprite sheets still pending, then the armatures still
    // pending, for about `seconds` of this thread's time (one at least),
    // then builds the GL programs the screens draw with; true when none is
    // left. The loading screen's frames call it until then, and the screen
    // leaves only with every one of them ready (each screen's own sheets
    // come with the change to it).
    virtual bool loadPendingSheets(double seconds) = 0;

protected:
    // Becomes the instance (replacing any other, with a log line).
    GameContext();
    // Stops being the instance, if it still is.
    virtual ~GameContext();
    // The context is no longer the instance from here on (a destructor that
    // takes the services down calls it first).
    void withdraw();
    // The board services getBoardServices gives from now on; they must
    // outlive every board.
    static void setBoardServices(BoardServices* services);

    // Owned by the context, which makes them.
    User* _user = nullptr;
    Social* _social = nullptr;
    Server* _server = nullptr;
    GameSave* _gameSave = nullptr;
    LocalFileUtils* _localFileUtils = nullptr;
    NativeIOS* _nativeIOS = nullptr;
    ScreenPictures* _screenPictures = nullptr;
};
