// Moves of the player record: spending, the one-second tick that gives them
// back, and what survives a restart. Every case runs on a manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UserTestSupport.h"
#include "base/Scheduler.h"

using ge::Value;
using ge::ValueMap;
using model_test::kStart;
using model_test::moves;

namespace {

using Events = std::vector<std::string>;
const Events kMoveAndProgress{User::EVENT_UPDATE_MOVE, User::EVENT_UPDATE_MOVE_PROGRESS};
const Events kProgressOnly{User::EVENT_UPDATE_MOVE_PROGRESS};

class UserMovesTest : public model_test::UserTest {};

TEST_F(UserMovesTest, FirstRunHoldsMoreThanTheLimitAndTheTickGivesNothing) {
    User& u = start();
    EXPECT_EQ(u.getMove(), 1000);
    EXPECT_EQ(u.getMoveLimit(), 150);
    EXPECT_EQ(u.getMoveRecover(), 1);
    EXPECT_EQ(u.getNewMoveTime(), kStart);
    EXPECT_EQ(u.getSecondsToNextMove(), 0);
    EXPECT_EQ(u.getMoveRecoverPercent(), 100.0f);

    // Saved at once, the due time exactly.
    EXPECT_EQ(saved("user_local").at("move"), Value("1000"));
    EXPECT_EQ(saved("user_local").at("new_move_time").asDouble(), kStart);
    const int saves = userSaves();

    clock.advance(100000);
    u.updateMove(1.0f);
    EXPECT_EQ(u.getMove(), 1000);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(userSaves(), saves);
}

TEST_F(UserMovesTest, SpendingAtTheLimitStartsTheRecovery) {
    writeUserFile(moves("150", kStart - 5000));
    User& u = start();
    ASSERT_TRUE(u.consumeMove(1));
    EXPECT_EQ(u.getMove(), 149);
    EXPECT_EQ(u.getNewMoveTime(), kStart + 90);
    EXPECT_EQ(takeEvents(), Events{User::EVENT_UPDATE_MOVE});

    clock.advance(90.5);  // not yet a whole second past the due time
    u.updateMove(1.0f);
    EXPECT_EQ(u.getMove(), 149);
    EXPECT_EQ(takeEvents(), kProgressOnly);

    clock.advance(0.5);
    u.updateMove(1.0f);
    EXPECT_EQ(u.getMove(), 150);
    EXPECT_EQ(u.getNewMoveTime(), kStart + 91 + 90);
    EXPECT_EQ(takeEvents(), kMoveAndProgress);

    // A later due time already stored is kept.
    u.setNewMoveTime(clock.now + 500);
    ASSERT_TRUE(u.consumeMove(1));
    EXPECT_EQ(u.getNewMoveTime(), clock.now + 500);
    EXPECT_EQ(u.getSecondsToNextMove(), 500);
}

// What the first tick gives back for a due time that passed while the game
// was closed, with the count and due time it saves.
TEST_F(UserMovesTest, FirstTickMakesUpForTheTimePassed) {
    struct Case {
        const char* recover;
        double past;
        int expected;
    } cases[] = {
        {"1", 3600, 141},  // 3600 / 90 + 1 steps
        {"1", 7200, 150},  // 81 steps, capped at the limit
        {"2", 900, 122},   // 11 steps of two
        {"2", 3600, 150},
        {"1", 90, 102},
        {"1", 1.0, 101},
        {"1", 0.9, 100},  // less than a whole second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.recover) + " x " + std::to_string(c.past));
        stop();
        writeUserFile(moves("100", kStart - c.past, c.recover));
        User& u = start();
        takeEvents();
        u.updateMove(1.0f);
        EXPECT_EQ(u.getMove(), c.expected);
        if (c.expected == 100) {
            EXPECT_EQ(takeEvents(), kProgressOnly);
            EXPECT_EQ(u.getNewMoveTime(), kStart - c.past);
        } else {
            EXPECT_EQ(takeEvents(), kMoveAndProgress);
            EXPECT_EQ(u.getNewMoveTime(), kStart + 90);
            EXPECT_EQ(saved("user_local").at("move"), Value(std::to_string(c.expected)));
            EXPECT_EQ(saved("user_local").at("new_move_time").asDouble(), kStart + 90);
        }
    }
}

// The record is destroyed and made again an hour later: the moves that came
// back while the game was closed are counted from the exact saved due time.
TEST_F(UserMovesTest, RecordRecreatedAnHourLaterGetsTheMovesOfTheClosedTime) {
    User& u = start();
    u.setMove(150);
    ASSERT_TRUE(u.consumeMove(1));
    u.setMove(100);
    ASSERT_EQ(u.getNewMoveTime(), kStart + 90);

    stop();
    clock.advance(3600);
    User& again = restart();
    EXPECT_EQ(again.getMove(), 100);
    EXPECT_EQ(again.getNewMoveTime(), kStart + 90);
    again.updateMove(1.0f);
    EXPECT_EQ(again.getMove(), 100 + 3510 / 90 + 1);
    EXPECT_EQ(again.getNewMoveTime(), kStart + 3600 + 90);
}

TEST_F(UserMovesTest, ClockSetBackWaitsForTheStoredDueTime) {
    writeUserFile(moves("100", kStart - 3600));
    User& u = start();
    u.updateMove(1.0f);
    ASSERT_EQ(u.getMove(), 141);
    takeEvents();

    clock.now = kStart - 3600;
    EXPECT_EQ(u.getSecondsToNextMove(), 3690);
    EXPECT_EQ(u.getMoveRecoverPercent(), 0.0f);
    u.updateMove(1.0f);
    EXPECT_EQ(u.getMove(), 141);
    EXPECT_EQ(takeEvents(), kProgressOnly);

    clock.now = kStart + 90.5;
    u.updateMove(1.0f);
    EXPECT_EQ(u.getMove(), 141);
    clock.now = kStart + 91;
    u.updateMove(1.0f);
    EXPECT_EQ(u.getMove(), 142);
}

TEST_F(UserMovesTest, NoMovesLeft) {
    writeUserFile(moves("0", kStart + 30));
    User& u = start();
    EXPECT_FALSE(u.hasMove());
    EXPECT_FALSE(u.consumeMove(1));
    EXPECT_FALSE(u.consumeMove(-1));
    EXPECT_EQ(u.getMove(), 0);
    EXPECT_EQ(u.getNewMoveTime(), kStart + 30);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(saved("user_local").at("move"), Value("0"));
}

TEST_F(UserMovesTest, RecoverPercent) {
    writeUserFile(moves("100", kStart + 45));
    User& u = start();
    EXPECT_EQ(u.getSecondsToNextMove(), 45);
    EXPECT_FLOAT_EQ(u.getMoveRecoverPercent(), 50.0f);
    clock.advance(45);
    EXPECT_EQ(u.getSecondsToNextMove(), 0);
    EXPECT_FLOAT_EQ(u.getMoveRecoverPercent(), 100.0f);
}

// The tick saves count and due time together, once; a crash in that save
// leaves the previous pair, so no move is given twice.
TEST_F(UserMovesTest, TickSavesCountAndDueTimeOnce) {
    writeUserFile(moves("100", kStart - 3600));
    User& u = start();
    writer.replaced.clear();
    u.updateMove(1.0f);
    EXPECT_EQ(userSaves(), 1);

    clock.advance(900);
    writer.failing = model_test::FaultyWriter::Step::RENAME;
    u.updateMove(1.0f);
    EXPECT_EQ(u.getMove(), 150);
    EXPECT_EQ(saved("user_local"), moves("141", kStart + 90));

    writer.failing = model_test::FaultyWriter::Step::NONE;
    User& again = restart();
    EXPECT_EQ(again.getMove(), 141);
    again.updateMove(1.0f);
    EXPECT_EQ(again.getMove(), 150);
}

// A missing or non-positive limit or step gets 150 and 1; large values
// neither overflow nor go past the limit.
TEST_F(UserMovesTest, BadMoveSettingsAreRepaired) {
    struct Case {
        ValueMap userLocal;
        int limit, recover, expected;
    } cases[] = {
        {{{"move", Value("100")}, {"new_move_time", Value(kStart - 900)}}, 150, 1, 111},
        {moves("100", kStart - 900, "0", "0"), 150, 1, 111},
        {moves("100", kStart - 900, "-1", "-5"), 150, 1, 111},
        {moves("100", kStart - 900, "abc", ""), 150, 1, 111},
        {{{"move", Value("100")}, {"move_recover", Value("2147483647")}}, 150, 2147483647, 150},
        {{{"move", Value("-2147483648")}, {"move_limit", Value("2147483647")}, {"move_recover", Value("2147483647")}},
         2147483647, 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        stop();
        writeUserFile(c.userLocal);
        User& u = start();
        EXPECT_EQ(u.getMoveLimit(), c.limit);
        EXPECT_EQ(u.getMoveRecover(), c.recover);
        u.updateMove(1.0f);
        EXPECT_EQ(u.getMove(), c.expected);
    }
}

// The record ticks on the director's scheduler once a second until it goes.
TEST_F(UserMovesTest, TickRunsOnTheSchedulerUntilTheRecordGoes) {
    writeUserFile(moves("100", kStart - 3600));
    start();
    ge::Scheduler* scheduler = director->getScheduler();
    scheduler->update(1.0f);  // the step in which it was scheduled
    scheduler->update(1.0f);
    EXPECT_EQ(context->getUser()->getMove(), 141);
    EXPECT_EQ(takeEvents(), kMoveAndProgress);

    stop();
    scheduler->update(1.0f);
    scheduler->update(1.0f);
    EXPECT_TRUE(takeEvents().empty());
}

}  // namespace
