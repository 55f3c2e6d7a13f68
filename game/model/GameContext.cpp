/*
 * Keeps the pointer to the current context, set by the constructor and cleared by withdraw, and
 * the separately held board services, which withdraw leaves in place.
 */
#include "model/GameContext.h"

#include "base/Log.h"

namespace {

GameContext* s_instance = nullptr;
BoardServices* s_boardServices = nullptr;

}  // namespace

GameContext* GameContext::getInstance() { return s_instance; }

User* GameContext::currentUser() { return s_instance ? s_instance->getUser() : nullptr; }

Server* GameContext::currentServer() { return s_instance ? s_instance->getServer() : nullptr; }

ScreenPictures* GameContext::currentScreenPictures() { return s_instance ? s_instance->getScreenPictures() : nullptr; }

GameContext::GameContext() {
    if (s_instance) ge::log("GameContext: a second context replaces the first");
    s_instance = this;
}

GameContext::~GameContext() { withdraw(); }

void GameContext::withdraw() {
    // A context that a later one has replaced must not clear the pointer, since it now belongs to
    // the newer one.
    if (s_instance == this) s_instance = nullptr;
}

BoardServices* GameContext::getBoardServices() { return s_boardServices; }

void GameContext::setBoardServices(BoardServices* services) { s_boardServices = services; }
