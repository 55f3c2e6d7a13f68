#pragma once
// The game server's reply to one request, read and checked.
//
// A reply is served when its body is a JSON object with the members "type",
// "err" and "data", its "type" is the number of the request's type and its
// "err" is null. "data" that is not an object counts as an empty object. The
// numbers the game shows are brought into their ranges: stars, scores, ranks
// and weekly titles 0 to 2^31 - 1, rarity 1 to 5, rarity progress 0 to 1 (a
// value that is no number reads as the range's low end).
#include <cstddef>
#include <string>

#include "base/Value.h"

struct ServerReply {
    bool served = false;
    int type = -1;        // the request type the reply answers, when served
    ge::ValueMap data;    // the checked "data"
    std::string problem;  // why it is not served, for the log

    // Reads a reply body (any bytes) to a request of that type.
    static ServerReply parse(const char* bytes, size_t length, int requestType);

    // The player's server data with its numbers in range (types 0 and 2000).
    static void clampUserData(ge::ValueMap& data);
    // The live leaderboard with its numbers in range (type 3000). The
    // "count_down" stays as sent; the server client reads it in 64 bits.
    static void clampLeaderboard(ge::ValueMap& data);
};
