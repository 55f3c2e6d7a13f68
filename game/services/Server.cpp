#include "services/Server.h"

#include "base/Log.h"

void Server::login() { ge::log("Server: the game server cannot be reached yet; not logged in"); }

void Server::updateUser() { ge::log("Server: the game server cannot be reached yet; not logged in"); }

// Not logged in: nothing is sent, and the result stays unconfirmed.
void Server::postScore() {}
