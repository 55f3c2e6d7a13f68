#include "model/GameContext.h"

#include "base/Log.h"
#include "services/LocalFileUtils.h"
#include "services/NativeIOS.h"
#include "services/Server.h"
#include "services/Social.h"

namespace {
GameContext* s_instance = nullptr;
}  // namespace

GameContext* GameContext::getInstance() { return s_instance; }

GameContext::GameContext() {
    if (s_instance) ge::log("GameContext: a second context replaces the first");
    s_instance = this;
    _social = new Social();
    _server = new Server();
    _localFileUtils = new LocalFileUtils();
    _nativeIOS = new NativeIOS();
}

GameContext::~GameContext() {
    delete _nativeIOS;
    delete _localFileUtils;
    delete _server;
    delete _social;
    if (s_instance == this) s_instance = nullptr;
}
