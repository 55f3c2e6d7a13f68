// Results, profile, settings and the user file of the player record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UserTestSupport.h"

using ge::Value;
using ge::ValueMap;
using model_test::kStart;
using model_test::moves;

namespace {

// The two helpers read the user file again on every call, so they show what was last saved. The
// record in memory can be ahead of the file, and several tests below depend on seeing that
// difference.
class UserRecordTest : public model_test::UserTest {
protected:
    int savedSynchronizeTimes() { return saved("game").at("synchronize_times").asInt(); }
    std::string savedBestScore() { return saved("game").at("best_score").asString(); }
};

TEST_F(UserRecordTest, FileHoldsTheFiveMapsAndFirstRunValues) {
    User& u = start();
    const ValueMap root = savedFile();
    std::vector<std::string> names;
    for (const auto& entry : root) names.push_back(entry.first);
    // Sorted so that the comparison does not depend on the order in which the map yields its
    // entries.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"game", "platform", "setting", "user_local", "user_server"}));
    // The whole map is compared, so a key added to or dropped from the first-run values fails here
    // as well as a changed value.
    EXPECT_EQ(saved("game"), (ValueMap{{"high_score", Value("0")},
                                       {"synchronize_times", Value(0.0)},
                                       {"best_score", Value("0")},
                                       {"best_fruit", Value("1")}}));
    EXPECT_EQ(saved("platform"), (ValueMap{{"name", Value("user_anonym")}, {"gender", Value("male")}}));
    EXPECT_EQ(u.getRarity(), 1);
    EXPECT_EQ(u.getStar(), 0);
    EXPECT_EQ(u.getSoundState(), 0);
    EXPECT_TRUE(u.isFirstGuide());
    EXPECT_TRUE(u.isFirstVideo());
    EXPECT_TRUE(u.isSynchronized());
}

// The count goes 1, 2 and then stays at 2 for the third game. While games are waiting to be
// confirmed, the saved best score only rises: 700 after 900 leaves 900.
TEST_F(UserRecordTest, GamesWhileNotLoggedInCountUpToTwo) {
    User& u = start();
    struct Game {
        int score, fruit, times;
        const char* best;
    } games[] = {{500, 3, 1, "500"}, {900, 5, 2, "900"}, {700, 4, 2, "900"}};
    for (const Game& g : games) {
        u.recordGameResult(g.score, g.fruit);
        EXPECT_EQ(savedSynchronizeTimes(), g.times);
        EXPECT_EQ(savedBestScore(), g.best);
    }
    // The best fruit follows the same rule as the score: the last game's 4 does not replace the 5
    // before it.
    EXPECT_EQ(u.getBestFruit(), 5);
    EXPECT_FALSE(u.isSynchronized());
}

// With a count of 0 nothing is waiting, so the stored 900 is not compared with the new game: the
// lower 300 replaces it.
TEST_F(UserRecordTest, GameAfterEverythingWasConfirmedStoresItsOwnScore) {
    writeUserFile(moves("10", kStart), {{"best_score", Value("900")}, {"synchronize_times", Value(0)}});
    User& u = start();
    u.recordGameResult(300, 2);
    EXPECT_EQ(u.getBestScore(), 300);
    EXPECT_EQ(savedBestScore(), "300");
}

TEST_F(UserRecordTest, EveryPostFailing) {
    User& u = start();
    for (int round = 0; round < 3; ++round) {
        u.recordGameResult(100, 1);
        // The first round goes from 0 to 1, and the failed post leaves it at 1. Later rounds start
        // from that 1, reach 2, and fall back to 1. However many posts fail, one stays
        // outstanding.
        EXPECT_EQ(savedSynchronizeTimes(), round == 0 ? 1 : 2);
        u.onScorePostFailed();
        // Saved explicitly so that the file shows the count as the failed post left it.
        u.save();
        EXPECT_EQ(savedSynchronizeTimes(), 1);
    }
}

// Walks the count through 2, 1, 1 and 0. Only a confirmed post can bring it to 0; a failed one
// takes it from 2 to 1 and no lower.
TEST_F(UserRecordTest, PostsConfirmedAndFailed) {
    User& u = start();
    u.recordGameResult(400, 1);
    u.recordGameResult(800, 1);
    ASSERT_EQ(savedSynchronizeTimes(), 2);

    u.onScorePosted();  // 1, not saved
    EXPECT_FALSE(u.isSynchronized());
    EXPECT_EQ(savedSynchronizeTimes(), 2);
    u.onScorePostFailed();  // at 1: stays
    u.onScorePosted();      // 0: best score cleared and saved
    EXPECT_TRUE(u.isSynchronized());
    EXPECT_EQ(savedSynchronizeTimes(), 0);
    EXPECT_EQ(savedBestScore(), "0");

    // Never below 0.
    u.onScorePosted();
    u.decreaseSynchronizeTimes();
    EXPECT_TRUE(u.isSynchronized());
    EXPECT_EQ(savedSynchronizeTimes(), 0);

    u.recordGameResult(10, 1);
    u.recordGameResult(20, 1);
    u.onScorePostFailed();  // at 2: gives 1
    u.save();
    EXPECT_EQ(savedSynchronizeTimes(), 1);
}

// A stored -3 is treated like 0. The next game therefore gives 1 and not -2, and its 20 replaces
// the stored 50, as it does when nothing is waiting.
TEST_F(UserRecordTest, NegativeSynchronizeTimesCountsAsNone) {
    writeUserFile(moves("10", kStart), {{"synchronize_times", Value(-3)}, {"best_score", Value("50")}});
    User& u = start();
    EXPECT_TRUE(u.isSynchronized());
    u.recordGameResult(20, 1);
    EXPECT_EQ(savedSynchronizeTimes(), 1);
    EXPECT_EQ(u.getBestScore(), 20);
}

// updateHighScore returns true only when the last score beats the high score, so the second call
// with the same 500 returns false. The new value stays in memory until some other change saves the
// record; here the sound setting does it.
TEST_F(UserRecordTest, HighScoreIsKeptUntilTheNextSave) {
    User& u = start();
    u.setLastScore(500);
    EXPECT_TRUE(u.updateHighScore());
    EXPECT_FALSE(u.updateHighScore());
    u.setLastScore(400);
    EXPECT_FALSE(u.updateHighScore());
    EXPECT_EQ(saved("game").at("high_score"), Value("0"));
    u.setSoundState(1);
    EXPECT_EQ(saved("game").at("high_score"), Value("500"));
}

// Every value gets something other than its default first, so that the checks can tell what was
// reset from what was kept.
TEST_F(UserRecordTest, LoggingOutKeepsMovesAndSettings) {
    User& u = start();
    u.setMove(77);
    u.setSoundState(1);
    u.setFirstGuide(false);
    u.setFirstVideo(false);
    u.mergePlatformData({{"id", Value("42")}, {"name", Value("Ann")}});
    u.mergeServerData(
        {{"star", Value(9)}, {"rarity", Value(3)}, {"rarity_progress", Value(0.5)}, {"extra", Value("x")}});
    u.recordGameResult(500, 4);
    EXPECT_EQ(u.getRarityProgress(), 0.5f);

    u.reset();
    // The record is made again from the file, so the checks cover what logging out saved. The
    // reference u is dangling from here on, and only again may be used.
    User& again = restart();
    EXPECT_EQ(again.getId(), "");
    EXPECT_EQ(again.getName(), "user_anonym");
    EXPECT_EQ(again.getGender(), "male");
    EXPECT_EQ(again.getStar(), 0);
    EXPECT_EQ(again.getRarity(), 1);
    EXPECT_EQ(again.getRarityProgress(), 0.0f);
    // Server values that the record has no getter for, such as this one, outlive the reset, while
    // star and rarity go back to their defaults.
    EXPECT_EQ(saved("user_server").at("extra"), Value("x"));
    EXPECT_EQ(again.getBestScore(), 0);
    EXPECT_EQ(again.getBestFruit(), 1);
    EXPECT_TRUE(again.isSynchronized());
    EXPECT_EQ(again.getMove(), 77);
    EXPECT_EQ(again.getSoundState(), 1);
    EXPECT_FALSE(again.isFirstGuide());
    EXPECT_FALSE(again.isFirstVideo());
}

TEST_F(UserRecordTest, SocialLoginResult) {
    User& u = start();
    const int saves = userSaves();
    // An empty login result changes nothing and does not even cause a save.
    u.setPlatformUser({});
    EXPECT_EQ(userSaves(), saves);

    u.setPlatformUser({{"id", Value("7")}, {"name", Value("Bo")}, {"gender", Value("female")},
                       {"profile", Value("http://p/x.jpg")}});
    User& again = restart();
    EXPECT_EQ(again.getId(), "7");
    EXPECT_EQ(again.getName(), "Bo");
    EXPECT_EQ(again.getGender(), "female");
    // The profile is kept in an encoded form, not as the text that was passed in.
    EXPECT_EQ(again.getProfile(), "aHR0cDovL3AveC5qcGc=");

    // A field missing from a later login is not handled alike for all: the profile is cleared,
    // while the name keeps its earlier value.
    again.setPlatformUser({{"id", Value("8")}});
    EXPECT_EQ(again.getProfile(), "");
    EXPECT_EQ(again.getName(), "Bo");
}

// A damaged user file is answered from the copy kept before the last save;
// without one it is moved aside, not overwritten, and the game starts afresh.
TEST_F(UserRecordTest, DamagedUserFile) {
    User& u = start();
    u.setMove(321);
    u.setSoundState(1);  // the kept copy now holds 321 moves
    stop();
    const std::string garbage = "not a save file";
    // The folder helper takes paths relative to its own root, so that prefix is cut off the full
    // path.
    const std::string file = userPath().substr(folder.path().size());
    folder.write(file, garbage);

    User& recovered = start();
    EXPECT_EQ(recovered.getMove(), 321);
    // The kept copy is one save behind. It was made before the sound setting was written, so that
    // change is lost while the 321 moves survive.
    EXPECT_EQ(recovered.getSoundState(), 0);

    stop();
    folder.write(file, garbage);
    // With the kept copy gone as well there is nothing to fall back on, which leads to the second
    // outcome: the damaged bytes are moved to a file of their own and the first-run values are
    // saved.
    ASSERT_EQ(LocalDataPort::getInstance()->removeFile(LocalDataPort::keptCopyPath(userPath())), 0);
    User& fresh = start();
    EXPECT_EQ(fresh.getMove(), 1000);
    EXPECT_EQ(folder.read(file + ".damaged"), garbage);
    EXPECT_EQ(saved("user_local").at("move"), Value("1000"));
}

}  // namespace
