#pragma once
// The one object that owns the game's long-lived services; every scene, panel
// and service reaches them through GameContext::getInstance.
//
// Partial: it holds only the services built so far (the social login state,
// the server client and the native facades). The player record, the saved
// game and the start-up work come later; the player record must then be
// created last, since it reaches the other services while it loads.
class LocalFileUtils;
class NativeIOS;
class Server;
class Social;

class GameContext {
public:
    // The context, or null before it is constructed.
    static GameContext* getInstance();

    // Sets the instance, then creates the services in order.
    GameContext();
    ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    Social* getSocial() const { return _social; }
    Server* getServer() const { return _server; }
    LocalFileUtils* getLocalFileUtils() const { return _localFileUtils; }
    NativeIOS* getNativeIOS() const { return _nativeIOS; }

private:
    Social* _social = nullptr;
    Server* _server = nullptr;
    LocalFileUtils* _localFileUtils = nullptr;
    NativeIOS* _nativeIOS = nullptr;
};
