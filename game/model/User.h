#pragma once
// The player's record: moves that the board spends and that come back over
// time, results of finished games and their confirmation by the game server,
// the social profile, the server's data about the player and the settings.
// Every change is saved at once to the user file ("_VArNuSeR.dat" in the
// writable directory), whose JSON object holds the five maps below by name.
//
// Moves: while the player holds fewer than "move_limit", one step of
// "move_recover" moves comes back for every 90 seconds past the due time
// "new_move_time" (seconds since 1970), counted by a one-second tick on the
// director's scheduler, also for the time the game was closed.
//
// Main thread only.
#include <string>

#include "base/Value.h"

class UserServices;

class User {
public:
    // Posted after every change of the move count, once it is saved.
    static constexpr const char* EVENT_UPDATE_MOVE = "event_user_update_move";
    // Posted at the end of every tick while moves are below the limit.
    static constexpr const char* EVENT_UPDATE_MOVE_PROGRESS = "event_user_update_move_progress";
    // The key of the tick on the scheduler.
    static constexpr const char* TICK_KEY = "user_update_move";
    // Seconds per recovery step.
    static constexpr int MOVE_RECOVER_SECONDS = 90;

    // Loads the user file (first-run data when there is none), then starts
    // the tick. `services` (not owned) gives the time and reaches the
    // server; null: the game clock's time and no server.
    explicit User(UserServices* services);
    // Stops the tick.
    ~User();
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    // First-run data: the reset below, 1000 moves, limit 150, 1 move per
    // step, due now; sound on, tutorial and intro video not yet seen. Saves.
    void createDefaultData();
    // Clears profile and results and resets the server data; the moves and
    // the settings stay. Does not save; reset() does.
    void resetData();
    void reset();
    void save();

    // Moves.
    int getMove() const;
    int getMoveLimit() const;
    int getMoveRecover() const;
    void setMove(int move);
    bool hasMove() const;
    // Spends n moves; false (and no change to the count) when there are fewer.
    bool consumeMove(int n);
    double getNewMoveTime() const;
    void setNewMoveTime(double time);
    // The tick: gives back the moves due since "new_move_time".
    void updateMove(float delta);
    // Whole seconds until the next move comes back; 0 when none is pending.
    int getSecondsToNextMove() const;
    // How far the next move has come, 0 to 100; 100 when none is pending.
    float getMoveRecoverPercent() const;

    // Results.
    void setLastScore(int score) { _lastScore = score; }
    int getLastScore() const { return _lastScore; }
    // Stores the last score as "high_score" when it is higher; not saved.
    bool updateHighScore();
    // Records a finished game, asks the server to post the best score, saves.
    void recordGameResult(int score, int bestFruit);
    // True when the server has confirmed every finished game.
    bool isSynchronized() const;
    // The server client's answers to a score post.
    void onScorePosted();
    void onScorePostFailed();
    // One unconfirmed game fewer (never below 0); not saved.
    void decreaseSynchronizeTimes();
    int getBestScore() const;
    int getBestFruit() const;

    // Social profile ("profile" is the Base64 text of the picture address).
    std::string getId() const;
    std::string getName() const;
    std::string getGender() const;
    std::string getProfile() const;
    // The social login result ("id", "name", "gender", "profile"): merged
    // and saved, then handed on to the game server. An empty map is ignored.
    void setPlatformUser(const ge::ValueMap& user);
    void mergePlatformData(const ge::ValueMap& data);
    void mergeServerData(const ge::ValueMap& data);

    // The game server's data about the player.
    int getStar() const;
    int getRarity() const;
    int getWeekChampion() const;
    float getRarityProgress() const;

    // Settings; each setter saves.
    void setSoundState(int state);
    int getSoundState() const;
    void setFirstGuide(bool first);
    bool isFirstGuide() const;
    void setFirstVideo(bool first);
    bool isFirstVideo() const;

private:
    void load();
    // Gives a missing or non-positive limit or step its first-run value.
    void repairMoveSettings();
    int getSynchronizeTimes() const;
    void setSynchronizeTimes(int times);
    double now() const;
    static void post(const char* event);

    ge::ValueMap _platform;
    ge::ValueMap _userLocal;
    ge::ValueMap _userServer;
    ge::ValueMap _game;
    ge::ValueMap _setting;
    int _lastScore = 0;
    std::string _path;
    UserServices* _services = nullptr;  // not owned
};
