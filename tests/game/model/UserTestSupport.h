#pragma once
// A fixture for the player record: fresh save folder, a manual wall clock, the
// game context that owns the record, a fresh director whose move events are
// recorded, and helpers to write and read the user file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameContextTestSupport.h"
#include "ModelTestSupport.h"
#include "app/GameContext.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "model/LocalDataPort.h"
#include "model/SaveFiles.h"
#include "model/User.h"
#include "support/FrameTestSupport.h"

namespace model_test {

// A time of day with a fraction: a file that kept only seven digits of it
// would move it by minutes.
constexpr double kStart = 1700000123.25;

class UserTest : public GameContextTest {
protected:
    void SetUp() override {
        GameContextTest::SetUp();
        for (const char* name : {User::EVENT_UPDATE_MOVE, User::EVENT_UPDATE_MOVE_PROGRESS})
            listen(name, [this](const char* seen) { events.push_back(seen); });
    }

    // The game context with its player record, read from the user file.
    User& start() {
        context = std::make_unique<app::GameContext>();
        return *context->getUser();
    }
    // The game closed: the context and its player record go.
    void stop() { context.reset(); }
    User& restart() {
        stop();
        return start();
    }

    std::string userPath() const { return writablePath() + SaveFiles::USER_FILE; }

    // A user file with these "user_local" and "game" maps.
    void writeUserFile(const ge::ValueMap& userLocal, const ge::ValueMap& game = {}) {
        const ge::ValueMap root{{"platform", ge::Value(ge::ValueMap{})},
                                {"user_local", ge::Value(userLocal)},
                                {"user_server", ge::Value(ge::ValueMap{})},
                                {"game", ge::Value(game)},
                                {"setting", ge::Value(ge::ValueMap{})}};
        ASSERT_TRUE(LocalDataPort::getInstance()->writeScrambledFile(root, userPath(), SaveFiles::USER_KEY));
    }

    // The whole user file as the game reads it.
    ge::ValueMap savedFile() {
        return LocalDataPort::getInstance()->readScrambledFile(userPath(), SaveFiles::USER_KEY);
    }
    // One of its five maps.
    ge::ValueMap saved(const char* member) {
        const ge::ValueMap root = savedFile();
        auto found = root.find(member);
        return found == root.end() ? ge::ValueMap() : found->second.asValueMap();
    }

    int userSaves() { return writer.replaced[userPath()]; }

    std::vector<std::string> takeEvents() {
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }

    ManualClock clock{kStart};

private:
    std::vector<std::string> events;
};

// "user_local" of a record with these moves, step and due time.
inline ge::ValueMap moves(const char* move, double due, const char* recover = "1", const char* limit = "150") {
    return {{"move", ge::Value(move)},
            {"move_limit", ge::Value(limit)},
            {"move_recover", ge::Value(recover)},
            {"new_move_time", ge::Value(due)}};
}

}  // namespace model_test
