/*
 * Keeps the player's record as five maps in memory and stores them together in one scrambled file.
 * Construction sets the path, loads the maps or creates first-run data, and then starts the tick.
 * Merges and settings change one map and save the whole record straight away, while getters read
 * the maps on each call. The services object, when there is one, supplies the time and passes the
 * social login on to the server.
 */
#include "model/User.h"

#include <cstdlib>

#include "base/Base64.h"
#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/Scheduler.h"
#include "common/GameClock.h"
#include "model/LocalDataPort.h"
#include "model/SaveFiles.h"
#include "model/UserServices.h"
#include "model/UserValues.h"
#include "files/FileUtils.h"

using ge::Value;
using ge::ValueMap;
using user_values::decimal;
using user_values::field;

namespace {

// The five maps in the user file, by name.
const char* const kPlatform = "platform";
// load and save share these names; after a rename, data stored under the old name would load as an
// empty map.
const char* const kUserLocal = "user_local";
const char* const kUserServer = "user_server";
const char* const kGame = "game";
const char* const kSetting = "setting";

ValueMap memberMap(const ValueMap& root, const char* name) {
    // A missing entry or one of another type yields an empty map, so one bad part does not stop
    // the others from loading.
    const Value& member = field(root, name);
    return member.getType() == Value::Type::MAP ? member.asValueMap() : ValueMap();
}

}  // namespace

User::User(UserServices* services) : _services(services) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    if (files) _path = files->getWritablePath() + SaveFiles::USER_FILE;
    // Needs the path set above, and comes before the tick is scheduled so that the tick works on
    // loaded data.
    load();
    ge::Director::getInstance()->getScheduler()->schedule([this](float delta) { updateMove(delta); }, this, 1.0f,
                                                          false, TICK_KEY);
}

// The scheduled function holds this object's pointer, so it must be removed before the object
// goes. Key and target are the pair it was scheduled with.
User::~User() { ge::Director::getInstance()->getScheduler()->unschedule(TICK_KEY, this); }

void User::load() {
    LocalDataPort* port = LocalDataPort::getInstance();
    LocalDataPort::ReadResult result = LocalDataPort::ReadResult::MISSING;
    const ValueMap saved = port->readScrambledFile(_path, SaveFiles::USER_KEY, &result);
    if (!saved.empty()) {
        _platform = memberMap(saved, kPlatform);
        _userLocal = memberMap(saved, kUserLocal);
        _userServer = memberMap(saved, kUserServer);
        _game = memberMap(saved, kGame);
        _setting = memberMap(saved, kSetting);
        // The loaded map may lack the move limit or the recovery step, or hold values that are not
        // positive, so they are put right before the tick uses them.
        repairMoveSettings();
        return;
    }
    // A damaged file without a usable copy is kept for inspection rather than
    // overwritten by the first-run data.
    if (result == LocalDataPort::ReadResult::DAMAGED) port->moveAside(_path);
    // Also reached when the file is simply missing. Moving a damaged file aside has to come first,
    // because this call saves to the same path.
    createDefaultData();
}

void User::createDefaultData() {
    resetData();
    // The starting stock is far above the limit, so recovery begins only once fewer than 150 are
    // left, after 851 moves are spent.
    _userLocal["move"] = decimal(1000);
    _userLocal["move_limit"] = decimal(150);
    _userLocal["move_recover"] = decimal(1);
    _userLocal["new_move_time"] = Value(now());
    _setting["sound_state"] = Value(0);
    _setting["first_guide"] = Value(true);
    _setting["first_video"] = Value(true);
    save();
}

// Profile and results are emptied before their defaults are set. In the server map only these four
// entries are overwritten, and other merged keys stay.
void User::resetData() {
    _platform.clear();
    _game.clear();
    _game["high_score"] = decimal(0);
    _game["synchronize_times"] = Value(0);
    _game["best_score"] = decimal(0);
    _game["best_fruit"] = decimal(1);
    _userServer["star"] = Value(0);
    _userServer["rarity"] = Value(1);
    _userServer["rarity_progress"] = Value(0);
    _userServer["week_champion"] = Value(0);
    _platform["name"] = Value("user_anonym");
    _platform["gender"] = Value("male");
}

void User::reset() {
    resetData();
    save();
}

void User::save() {
    // The root is built afresh from all five maps; one left out here would be gone at the next
    // load.
    ValueMap root;
    root[kPlatform] = Value(_platform);
    root[kUserLocal] = Value(_userLocal);
    root[kUserServer] = Value(_userServer);
    root[kGame] = Value(_game);
    root[kSetting] = Value(_setting);
    LocalDataPort::getInstance()->writeScrambledFile(root, _path, SaveFiles::USER_KEY);
}

double User::now() const { return _services ? _services->getCurrentTime() : GameClock::now(); }

// The event carries nothing but its name, so listeners must read the new values from the record.
void User::post(const char* event) {
    ge::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event);
}

// ---- social profile and server data ----------------------------------------

std::string User::getId() const { return field(_platform, "id").asString(); }
std::string User::getName() const { return field(_platform, "name").asString(); }
std::string User::getGender() const { return field(_platform, "gender").asString(); }
std::string User::getProfile() const { return field(_platform, "profile").asString(); }

void User::setPlatformUser(const ValueMap& user) {
    if (user.empty()) return;
    const std::string address = field(user, "profile").asString();
    // Stays null if the encoder provides no buffer, in which case the profile becomes empty text.
    // Base64 turns 3 bytes into 4 characters, so a 30-byte address is stored as 40.
    char* encoded = nullptr;
    ge::base64Encode(reinterpret_cast<const unsigned char*>(address.data()),
                     static_cast<unsigned int>(address.size()), &encoded);
    ValueMap copy = user;
    copy["profile"] = Value(encoded ? encoded : "");
    std::free(encoded);
    // Merged and saved first, so the record already holds the new profile when the services are
    // called.
    mergePlatformData(copy);

    if (!_services) return;
    if (_services->isAutoLogin()) {
        _services->updateUser();
    } else {
        _services->login();
    }
}

void User::mergePlatformData(const ValueMap& data) {
    // Keys in the data replace the stored ones and the rest stay: a map with only "name" leaves
    // "gender" as it was.
    for (const auto& [key, value] : data) _platform[key] = value;
    save();
}

void User::mergeServerData(const ValueMap& data) {
    // Values are stored as they come, without a check of type; the getters convert them when read.
    for (const auto& [key, value] : data) _userServer[key] = value;
    save();
}

int User::getStar() const { return field(_userServer, "star").asInt(); }
int User::getRarity() const { return field(_userServer, "rarity").asInt(); }
int User::getWeekChampion() const { return field(_userServer, "week_champion").asInt(); }
float User::getRarityProgress() const { return field(_userServer, "rarity_progress").asFloat(); }

// ---- settings ----------------------------------------------------------------

void User::setSoundState(int state) {
    _setting["sound_state"] = Value(state);
    save();
}
int User::getSoundState() const { return field(_setting, "sound_state").asInt(); }

void User::setFirstGuide(bool first) {
    _setting["first_guide"] = Value(first);
    save();
}
// First-run data stores true, so this holds for a new player until setFirstGuide(false) is called.
bool User::isFirstGuide() const { return field(_setting, "first_guide").asBool(); }

void User::setFirstVideo(bool first) {
    _setting["first_video"] = Value(first);
    save();
}
bool User::isFirstVideo() const { return field(_setting, "first_video").asBool(); }
