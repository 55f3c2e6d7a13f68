#pragma once
// The whole game driven headless from a script of touches, through the real
// launch path of the executable: the application object (and with it the game
// context and the player's files), the shell with its window on SDL's
// offscreen driver, the main run loop with its display link on a manual
// clock, and the loading screen as the first screen. The fakes of the online
// services answer every request on 127.0.0.1. Used by the end-to-end tests and
// by the headless runner program (quorvel-varn-headless) that the kill test
// starts and stops.
//
// A script is text, one step a line; '#' starts a comment. Points are design
// points (1022 x 1363, origin bottom left); waits are in seconds of the
// manual clock, frames of 1/60 s.
//
//   launch W H          start the application on a screen of W x H points
//   frames N            N display-link frames
//   seconds S           frames for S seconds
//   until SCREEN [S]    frames until SCREEN runs with its transition over
//                       (LoadingScene, GuideScene, MenuScene, ArenaScene,
//                       GameScene, GuideGameScene, CreditScene; "A|B" for
//                       either)
//   button TAG [S]      a tap on the visible widget with the tag nearest the
//                       scene's root (waits up to S seconds, default 10)
//   tap X Y             a tap at a design point
//   cell ROW COL        a tap on a cell of the running game screen's board
//   seed N              the scripted player's choices start from seed N
//   play [N]            the scripted player plays the board of the game
//                       screen until it is full (at most N turns, 500 if not
//                       given), taps for the score and waits for the score
//                       board
//   play-turns N        the scripted player plays N turns
//   step N [last]       waits for the tutorial's step N to take its tap
//                       (the last step's text to be complete)
//   shot NAME [SHARE]   the frame is handed to the shot callback (SHARE: the
//                       share of pixels that may differ, for parts that move
//                       at random, such as confetti)
//   mark NAME           the mark callback runs (checks between steps)
//   resize W H          the window gets a new size in points
//   background / foreground
//   close               the window closes (the game saves as in the
//                       background); the run loop would end
//   quit                the application ends, as the process would at exit
//   logged-in [S]       frames until the social login has finished
//   if SCREEN STEP...   the step, only while SCREEN runs
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "math/Geometry.h"

class AppDelegate;
class Board;
class BoardPlayer;

namespace ge {
class Node;
class Scene;
namespace ui {
class Widget;
}
namespace test {
class ShellTestHost;
}
}  // namespace ge

namespace game_test {

struct OnlineFakes;

class ScriptedRun {
public:
    struct Options {
        // The frame when a `shot` step runs: width x height RGBA pixels,
        // bottom row first, and the share of pixels the step lets differ
        // from a reference (0: the usual). False fails the step.
        std::function<bool(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height,
                           double differing)>
            shot;
        // Checks at a `mark` step; false fails the step.
        std::function<bool(const std::string& name)> mark;
        // Every step as it starts (for logs).
        std::function<void(int line, const std::string& step)> trace;
        // Starts the fakes of the online services (a headless run never
        // leaves the machine); a caller can hold its own instead.
        bool withFakes = true;
        // The game's clock follows the wall clock from the launch on (see
        // ShellTestHost::followWallClock): the game plays in real time, as
        // for a player, its sound included.
        bool realTime = false;
    };

    explicit ScriptedRun(Options options);
    ~ScriptedRun();
    ScriptedRun(const ScriptedRun&) = delete;
    ScriptedRun& operator=(const ScriptedRun&) = delete;

    // Runs the steps; false with `error()` naming the line and what failed.
    bool run(const std::string& script);
    const std::string& error() const { return _error; }

    // What the steps reach (null when not running).
    ge::test::ShellTestHost* host() const { return _host.get(); }
    OnlineFakes* fakes() const { return _fakes.get(); }
    ge::Scene* runningScene() const;
    Board* board() const;
    bool isRunning() const;
    // The frame as RGBA pixels, bottom row first.
    std::vector<uint8_t> frame(int* width, int* height) const;

    // Ends the application (as `quit`); also done by the destructor.
    void quit();
    // A tap at a design point; on a cell of the running game screen's board.
    bool tapDesign(const ge::Vec2& point);
    bool tapCell(int row, int col);

private:
    bool step(const std::vector<std::string>& words);
    bool launch(const ge::Size& screen);
    bool frames(int n);
    bool untilScreen(const std::string& name, float seconds);
    bool frameUntil(const std::function<bool()>& done, float seconds);
    bool tapButton(int tag, float seconds);
    bool settleBoard(Board* playing, float seconds);
    bool playTurns(int turns);
    bool playGame(int turns);
    bool tutorialStep(int step, bool last);
    // The clock moves on by `seconds` and the loop turns (frame by frame in
    // real time).
    void advance(float seconds);
    bool fail(const std::string& message);

    Options _options;
    std::unique_ptr<OnlineFakes> _fakes;
    std::unique_ptr<AppDelegate> _application;
    std::unique_ptr<ge::test::ShellTestHost> _host;
    std::unique_ptr<BoardPlayer> _player;
    std::string _error;
};

// The visible, touchable widget with the tag nearest to `root` (of those at
// one depth, the one drawn last), or null.
ge::ui::Widget* findTopWidget(ge::Node* root, int tag);

// The board waits for the player with every piece at rest (idle, in a
// bubble or selected).
bool isAtRest(const Board* board);

// The player's record in the data home (XDG_DATA_HOME) as the first run
// leaves it once the intro video has played: the loading screen leads to the
// menu at once, as in every later run. Before a launch.
void recordIntroSeen();

// Writes width x height RGBA pixels as GL reads them (bottom row first) as a
// PNG file.
bool writeFramePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace game_test
