// Fuzz target: any bytes as the game server's reply to each request type. A
// reply is either refused with a reason, or served with its numbers in range.
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "services/Server.h"
#include "services/ServerReply.h"

namespace {

const int kTypes[] = {ServerRequestType::LOGIN, ServerRequestType::UPDATE_USER, ServerRequestType::POST_SCORE,
                      ServerRequestType::USER_DATA, ServerRequestType::REALTIME_LEADERBOARD};

// A member that the screens read as a count, within its range when present.
void checkRange(const ge::ValueMap& map, const char* name, double low, double high) {
    auto found = map.find(name);
    if (found == map.end()) return;
    const double value = found->second.asDouble();
    if (!(value >= low && value <= high)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the request type; the rest is the reply body.
    if (size == 0) return 0;
    const int type = kTypes[data[0] % (sizeof(kTypes) / sizeof(kTypes[0]))];
    const ServerReply reply = ServerReply::parse(reinterpret_cast<const char*>(data + 1), size - 1, type);
    if (reply.served == !reply.problem.empty()) __builtin_trap();
    if (!reply.served) return 0;
    if (reply.type != type) __builtin_trap();
    if (type == ServerRequestType::LOGIN || type == ServerRequestType::USER_DATA) {
        checkRange(reply.data, "star", 0, INT_MAX);
        checkRange(reply.data, "week_champion", 0, INT_MAX);
        checkRange(reply.data, "rarity", 1, 5);
        checkRange(reply.data, "rarity_progress", 0, 1);
    }
    if (type == ServerRequestType::REALTIME_LEADERBOARD) {
        auto me = reply.data.find("me");
        if (me != reply.data.end()) {
            checkRange(me->second.asValueMap(), "rank", 0, INT_MAX);
            checkRange(me->second.asValueMap(), "score", 0, INT_MAX);
        }
    }
    return 0;
}
