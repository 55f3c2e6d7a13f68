/*
 * Checks a reply body step by step and brings its numbers into range before the game uses them.
 * The parse method stops at the first failed check and returns an unserved reply with the problem
 * filled in. After the last check it moves "data" out and picks the clamp function by request
 * type. The clamps edit the maps in place and skip members that are missing or not of the expected
 * kind.
 */
#include "services/ServerReply.h"

#include <climits>
#include <cmath>

#include "common/JsonConverter.h"
#include "services/Server.h"

using ge::Value;
using ge::ValueMap;

namespace {

constexpr double kMaxCount = INT_MAX;
constexpr int kMinRarity = 1;
constexpr int kMaxRarity = 5;

// Booleans and strings do not count, so a "type" of true or "1000" is refused by parse.
bool isNumber(const Value& value) {
    switch (value.getType()) {
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            return true;
        default:
            return false;
    }
}

// The member as a number within [low, high]; NaN and what is no number give low.
double clampedNumber(const ValueMap& map, const char* name, double low, double high) {
    auto found = map.find(name);
    if (found == map.end()) return low;
    const Value& value = found->second;
    // A number sent as text is accepted here, so "12" reads as 12; a boolean, map or list gives
    // the low end.
    double number = value.getType() == Value::Type::STRING ? value.asDouble() : (isNumber(value) ? value.asDouble() : low);
    if (std::isnan(number)) return low;
    return std::fmin(std::fmax(number, low), high);
}

// Present members only: a missing one stays missing.
void clampInt(ValueMap& map, const char* name, int low, int high) {
    // Needed because the index operator below would create the missing member.
    if (map.find(name) == map.end()) return;
    // Clamping comes before the cast, which would be undefined for a value such as 3e9; that one
    // becomes 2147483647. Fractions are cut: 7.9 becomes 7.
    map[name] = Value(static_cast<int>(clampedNumber(map, name, low, high)));
}

void clampCount(ValueMap& map, const char* name) { clampInt(map, name, 0, INT_MAX); }

// The "star" of a member map such as "reward".
void clampRewardStars(ValueMap& holder, const char* name) {
    auto found = holder.find(name);
    if (found == holder.end() || found->second.getType() != Value::Type::MAP) return;
    clampCount(found->second.asValueMap(), "star");
}

void clampPlayer(ValueMap& holder, const char* name) {
    auto found = holder.find(name);
    if (found == holder.end() || found->second.getType() != Value::Type::MAP) return;
    clampCount(found->second.asValueMap(), "score");
}

}  // namespace

ServerReply ServerReply::parse(const char* bytes, size_t length, int requestType) {
    ServerReply reply;
    ValueMap root;
    if (!JsonConverter::getInstance()->parseValueMap(bytes, length, root)) {
        reply.problem = "the reply is not a JSON object";
        return reply;
    }
    // "err" must be present even when it is null. Once this loop has passed, the lookups by index
    // below cannot add members to root.
    for (const char* member : {"type", "err", "data"}) {
        if (root.find(member) == root.end()) {
            reply.problem = std::string("the reply has no \"") + member + "\"";
            return reply;
        }
    }
    const Value& type = root["type"];
    // Compared as doubles, so that 1000.5 is not cut to 1000 and taken for a match.
    if (!isNumber(type) || type.asDouble() != static_cast<double>(requestType)) {
        reply.problem = "the reply answers another request type";
        return reply;
    }
    // Only null means success: 0, false or an empty string in "err" also counts as a refusal.
    if (root["err"].getType() != Value::Type::NONE) {
        reply.problem = "the server refused the request";
        return reply;
    }
    reply.served = true;
    reply.type = requestType;
    if (root["data"].getType() == Value::Type::MAP) reply.data = std::move(root["data"].asValueMap());
    // The replies to user updates and score posts are not clamped; the server client reads nothing
    // from their data.
    if (requestType == ServerRequestType::LOGIN || requestType == ServerRequestType::USER_DATA) {
        clampUserData(reply.data);
    } else if (requestType == ServerRequestType::REALTIME_LEADERBOARD) {
        clampLeaderboard(reply.data);
    }
    return reply;
}

void ServerReply::clampUserData(ValueMap& data) {
    clampCount(data, "star");
    clampCount(data, "week_champion");
    clampCount(data, "score");
    clampInt(data, "rarity", kMinRarity, kMaxRarity);
    if (data.find("rarity_progress") != data.end())
        data["rarity_progress"] = Value(clampedNumber(data, "rarity_progress", 0.0, 1.0));
}

void ServerReply::clampLeaderboard(ValueMap& data) {
    auto me = data.find("me");
    if (me != data.end() && me->second.getType() == Value::Type::MAP) {
        ValueMap& mine = me->second.asValueMap();
        clampCount(mine, "rank");
        clampCount(mine, "score");
        clampRewardStars(mine, "reward");
    }
    auto list = data.find("reward_list");
    if (list == data.end() || list->second.getType() != Value::Type::VECTOR) return;
    for (Value& entry : list->second.asValueVector()) {
        // An entry that is not a map is skipped but stays in the list, so the count and the
        // indices do not change.
        if (entry.getType() != Value::Type::MAP) continue;
        ValueMap& segment = entry.asValueMap();
        clampRewardStars(segment, "reward");
        auto range = segment.find("range");
        if (range != segment.end() && range->second.getType() == Value::Type::MAP) {
            clampCount(range->second.asValueMap(), "start");
            clampCount(range->second.asValueMap(), "stop");
        }
        // The clamp for "leader" and "last" touches only their "score".
        clampPlayer(segment, "leader");
        clampPlayer(segment, "last");
    }
}
