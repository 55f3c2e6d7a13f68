/*
 * Plays the whole game from a text script, one step to a line. run() splits each line into words
 * and step() turns them into touches, frames, window events or waits; a wait tests its condition
 * between frames and gives up after a limit. A step that fails leaves its message through fail(),
 * and run() adds the line to it and stops. launch() and quit() bracket a game, and quit() also
 * drops state kept for the whole process, so that one script can start the game several times. The
 * optional fakes are made before the first launch and outlive the last quit.
 */
#include "ScriptedRun.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "OnlineFakes.h"
#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "app/GameContext.h"
#include "base/AutoreleasePool.h"
#include "base/Base64.h"
#include "director/Director.h"
#include "common/Localization.h"
#include "desktop/SocialFacebook_objc.h"
#include "desktop/SocialWeibo_objc.h"
#include "game/model/BoardPlayer.h"
#include "model/Board.h"
#include "model/GuideBoard.h"
#include "model/Piece.h"
#include "model/User.h"
#include "network/HttpClient.h"
#include "panels/ArenaTime.h"
#include "panels/TalkingLabel.h"
#include "files/FileUtils.h"
#include "platform/GLView.h"
#include "files/FileUtilsApple.h"
#include "platform/device/GEEAGLView.h"
#include "renderer/Image.h"
#include "scenes/BaseScene.h"
#include "scenes/GameScene.h"
#include "scenes/GuideGameScene.h"
#include "scenes/LoadingScene.h"
#include "services/Server.h"
#include "support/ShellTestHost.h"
#include "ui/Widget.h"

namespace game_test {
namespace {

constexpr float kFrame = 1.0f / 60;
// The time step while the scripted player waits for the board: pieces walk
// and merge in a few of them.
constexpr float kPlayStep = 0.1f;

// Gives the class of the object itself, not of the pointer, with its namespace if it has one;
// scripts must name screens in this form. The demangled name is allocated with malloc and so is
// freed here, and if demangling fails the raw type name is used.
std::string className(const ge::Node* node) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : typeid(*node).name();
    std::free(name);
    return result;
}

// A node counts as visible only if it and all its ancestors are, as a hidden parent hides its
// children.
bool visibleToRoot(const ge::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

// The world (design) point at the centre of a node's box.
ge::Vec2 centreOf(const ge::Node* node) {
    const ge::Size size = node->getContentSize();
    // The box's middle is given in the node's own coordinates; the conversion brings in the
    // position and scale of the node and its parents.
    return node->convertToWorldSpace(ge::Vec2(size.width / 2, size.height / 2));
}

}  // namespace

// The root must not be null; the result is null when no widget fits.
ge::ui::Widget* findTopWidget(ge::Node* root, int tag) {
    // Breadth first: a screen's and a panel's own buttons lie nearer the root
    // than the buttons inside their parts; at one depth, the nodes drawn
    // last come first.
    std::deque<ge::Node*> queue{root};
    while (!queue.empty()) {
        ge::Node* node = queue.front();
        queue.pop_front();
        auto* widget = dynamic_cast<ge::ui::Widget*>(node);
        // Hidden or disabled widgets with the same tag are passed over and the search goes on, so
        // a hidden panel's button does not shadow one that can be pressed.
        if (widget && widget->getTag() == tag && widget->isEnabled() && widget->isTouchEnabled() &&
            visibleToRoot(widget)) {
            return widget;
        }
        const auto& children = node->getChildren();
        // Children are queued in reverse: of A and B, with B later in the list, B is looked at
        // first.
        for (auto it = children.rbegin(); it != children.rend(); ++it) queue.push_back(*it);
    }
    return nullptr;
}

// Every picture the fakes name comes from the fake picture host, so that no
// address outside the machine is ever looked up. The server's player has no
// stars yet: no award notice covers the arena at a moment that depends on
// the answers' timing.
static void prepareFakes(OnlineFakes& fakes) {
    ge::ValueMap userData = FakeGameServer::defaultUserData();
    userData["star"] = ge::Value(0);
    // The login and the later request for the user's data get the same answer, so the star count
    // does not depend on which comes last.
    fakes.gameServer.serve(ServerRequestType::LOGIN, userData);
    fakes.gameServer.serve(ServerRequestType::USER_DATA, userData);
    fakes.pictures.put("/player.png", FakePictureHost::png(64, 64, {90, 160, 220, 255}));
    const std::string url = fakes.pictures.url("/player.png");
    fakes.networks.setWeiboProfile({{"idstr", ge::Value(FakeSocialNetworks::WEIBO_UID)},
                                    {"screen_name", ge::Value("Ada")},
                                    {"gender", ge::Value("f")},
                                    {"avatar_hd", ge::Value(url)}});
    char* encoded = nullptr;
    // The leaderboard's profile fields hold the picture's address in base64. The encoder allocates
    // its result, which is freed once the value is made.
    ge::base64Encode(reinterpret_cast<const unsigned char*>(url.data()), static_cast<unsigned>(url.size()), &encoded);
    const ge::Value profile(encoded ? encoded : "");
    std::free(encoded);
    // A std::function, because the lambda has to call itself by name.
    std::function<void(ge::Value&)> replaceProfiles = [&](ge::Value& value) {
        if (value.getType() == ge::Value::Type::MAP) {
            for (auto& [key, member] : value.asValueMap()) {
                if (key == "profile") member = profile;
                // Goes into nested maps and lists, so profiles at any depth are replaced. A
                // profile just replaced is a string, and the call does nothing with it.
                replaceProfiles(member);
            }
        } else if (value.getType() == ge::Value::Type::VECTOR) {
            for (ge::Value& item : value.asValueVector()) replaceProfiles(item);
        }
    };
    ge::Value leaderboard(FakeGameServer::defaultLeaderboard());
    replaceProfiles(leaderboard);
    fakes.gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD, leaderboard.asValueMap());
}

bool isAtRest(const Board* board) {
    // No board, or one where it is not the player's turn, is not at rest.
    if (!board || board->getState() != BoardState::PLAYER_TURN) return false;
    for (ge::Node* child : board->getPieceLayer()->getChildren()) {
        auto* piece = dynamic_cast<Piece*>(child);
        // Children of the layer that are not pieces count as idle, so that they do not hold up the
        // answer.
        const PieceState state = piece ? piece->getState() : PieceState::IDLE;
        if (state != PieceState::IDLE && state != PieceState::BURIED && state != PieceState::STOOD_UP) return false;
    }
    return true;
}

void recordIntroSeen() {
    // The game's own record, written by the game's services on the bundle
    // the build made, as the intro's end writes it.
    ge::FileUtils::destroyInstance();
    ge::FileUtilsApple::setResourceDirectory(GE_GAME_RESOURCE_DIR);
    // The context lives only for this function, and its user may be null, in which case nothing is
    // recorded.
    const app::GameContext context;
    if (User* user = context.getUser()) user->setFirstVideo(false);
}

bool writeFramePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    // GL rows run bottom up.
    std::vector<uint8_t> rows(rgba.size());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(rgba.begin() + static_cast<long>(y * stride), stride,
                    rows.begin() + static_cast<long>((height - 1 - y) * stride));
    }
    ge::Image image;
    // The image lives on the stack and needs no release; nothing is saved if it cannot take the
    // pixels.
    return image.initWithRawData(rows.data(), static_cast<ssize_t>(rows.size()), width, height, 8, false) &&
           image.saveToFile(path, false);
}

ScriptedRun::ScriptedRun(Options options)
    : _options(std::move(options)), _player(std::make_unique<BoardPlayer>(1)) {
    // The fakes point the online settings at themselves when they are made, which has to happen
    // before a game starts and reads them.
    if (_options.withFakes) {
        _fakes = std::make_unique<OnlineFakes>();
        prepareFakes(*_fakes);
    }
}

ScriptedRun::~ScriptedRun() {
    // The game stops before its fake services do, so that no request is left pointing at a server
    // that is gone.
    quit();
    _fakes.reset();
}

// The host object stays after the window has closed, so the surface decides whether a game is
// running.
bool ScriptedRun::isRunning() const { return _host && _host->surface(); }

ge::Scene* ScriptedRun::runningScene() const {
    return isRunning() ? ge::Director::getInstance()->getRunningScene() : nullptr;
}

Board* ScriptedRun::board() const {
    // The cast gives null for another screen and for no screen alike, so callers need a single
    // check.
    auto* game = dynamic_cast<GameScene*>(runningScene());
    return game ? game->getBoard() : nullptr;
}

std::vector<uint8_t> ScriptedRun::frame(int* width, int* height) const {
    ge::GEEAGLView* view = isRunning() ? _host->surface() : nullptr;
    // With no game running the result is empty and the width and height are left untouched, so
    // callers set them beforehand.
    if (!view) return {};
    *width = view->getWidth();
    *height = view->getHeight();
    return view->readPixels(0, 0, *width, *height);
}

// Returns false so that a step can end with "return fail(...)"; a later message replaces an
// earlier one.
bool ScriptedRun::fail(const std::string& message) {
    _error = message;
    return false;
}

bool ScriptedRun::run(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    // Blank and comment lines are counted too, so the number in a message is the line's place in
    // the script.
    for (int number = 1; std::getline(lines, line); ++number) {
        // Cuts from the first '#'. Without one, find() gives npos and the whole line stays.
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        if (words.empty()) continue;
        if (_options.trace) _options.trace(number, line);
        if (!step(words)) {
            _error = "line " + std::to_string(number) + " (" + line + "): " + _error;
            return false;
        }
    }
    return true;
}

bool ScriptedRun::step(const std::vector<std::string>& w) {
    const std::string& verb = w[0];
    // A word that is left out takes the fallback; one that is there has to start with a number,
    // since std::stof throws otherwise.
    auto number = [&w](size_t i, float fallback) { return i < w.size() ? std::stof(w[i]) : fallback; };
    if (verb == "launch") return launch(ge::Size(number(1, 240), number(2, 426)));
    if (verb == "quit") {
        quit();
        return true;
    }
    // Launching and quitting are dealt with above because they are allowed without a running game;
    // the steps below are not.
    if (!isRunning()) return fail("the game is not running");
    if (verb == "if" && w.size() > 2) {
        ge::Scene* scene = runningScene();
        // A step whose screen is not showing is skipped and counts as done.
        if (!scene || className(scene) != w[1]) return true;
        // The rest of the line is a step of its own: "if GameScene tap 20 20" runs "tap 20 20". It
        // may be another "if".
        return step(std::vector<std::string>(w.begin() + 2, w.end()));
    }
    if (verb == "frames") return frames(static_cast<int>(number(1, 1)));
    // Adding a half rounds to the nearest frame: 0.5 s is 30 frames.
    if (verb == "seconds") return frames(static_cast<int>(number(1, 1) / kFrame + 0.5f));
    if (verb == "until" && w.size() > 1) return untilScreen(w[1], number(2, 20));
    if (verb == "button" && w.size() > 1) return tapButton(std::stoi(w[1]), number(2, 10));
    if (verb == "tap" && w.size() > 2) return tapDesign(ge::Vec2(number(1, 0), number(2, 0)));
    if (verb == "cell" && w.size() > 2) return tapCell(std::stoi(w[1]), std::stoi(w[2]));
    if (verb == "seed" && w.size() > 1) {
        // A new player replaces the old one, so its turns start over from the given seed; until
        // this step the seed is 1.
        _player = std::make_unique<BoardPlayer>(static_cast<unsigned>(std::stoul(w[1])));
        return true;
    }
    if (verb == "play") return playGame(static_cast<int>(number(1, 500)));
    if (verb == "play-turns" && w.size() > 1) return playTurns(std::stoi(w[1]));
    if (verb == "step" && w.size() > 1) return tutorialStep(std::stoi(w[1]), w.size() > 2 && w[2] == "last");
    if (verb == "resize" && w.size() > 2) {
        _host->resizeWindow(std::stoi(w[1]), std::stoi(w[2]));
        return true;
    }
    // The comma makes the step succeed whatever the call returns.
    if (verb == "background") return _host->enterBackground(), true;
    if (verb == "foreground") return _host->enterForeground(), true;
    if (verb == "close") {
        _host->closeWindow();
        // Only the window goes here; the host and the application stay until quit().
        return _host->platform()->isTerminated() ? true : fail("the window did not close");
    }
    if (verb == "logged-in") {
        // Done as soon as the running screen is a BaseScene that is not busy.
        return frameUntil(
            [] {
                auto* scene = dynamic_cast<BaseScene*>(ge::Director::getInstance()->getRunningScene());
                return scene && !scene->isBusy();
            },
            number(1, 20));
    }
    if (verb == "shot" && w.size() > 1) {
        int width = 0, height = 0;
        const std::vector<uint8_t> pixels = frame(&width, &height);
        // Without a callback the step passes. The last argument is the optional number after the
        // shot's name, or 0.
        if (_options.shot && !_options.shot(w[1], pixels, width, height, number(2, 0))) return fail("the shot differs");
        return true;
    }
    if (verb == "mark" && w.size() > 1) {
        return !_options.mark || _options.mark(w[1]) ? true : fail("the checks at the mark failed");
    }
    return fail("unknown step");
}

bool ScriptedRun::launch(const ge::Size& screen) {
    if (isRunning()) return fail("already running");
    // As a new process: the file layer and the texts are read again.
    ge::Localization::destroyInstance();
    ge::FileUtils::destroyInstance();
    ge::FileUtilsApple::setResourceDirectory(GE_GAME_RESOURCE_DIR);
    _application = std::make_unique<AppDelegate>();
    _host = std::make_unique<ge::test::ShellTestHost>();
    if (!_host->launch(std::make_unique<AppController>(), screen)) return fail("the launch failed");
    // In real time the frames follow the wall clock; otherwise only the script moves the time.
    if (_options.realTime) _host->followWallClock();
    _host->pump();
    return true;
}

void ScriptedRun::quit() {
    // Nothing to do when no game was launched or it has already been quit, which lets the
    // destructor call this every time.
    if (!_host) return;
    // In the game's order: the director, the application with the game's
    // services, then the shell with the window.
    _host->shutDown([this] {
        _application.reset();
        // What still waits in the autorelease pool is released now, before the shell and its
        // window go.
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    });
    _host.reset();
    // What a process keeps for its life goes with it.
    ge::Localization::destroyInstance();
    ge::FileUtils::destroyInstance();
    ge::network::HttpClient::destroyInstance();
    SocialFacebook_objc::sharedFacebook()->discardSession();
    SocialWeibo_objc::sharedWeibo()->discardSession();
    ArenaTime::resetRequestPacing();
}

bool ScriptedRun::frames(int n) {
    // Checked before each frame, since a frame can end the game.
    for (int i = 0; i < n && isRunning(); ++i) _host->frame(1);
    return isRunning() ? true : fail("the run ended");
}

bool ScriptedRun::frameUntil(const std::function<bool()>& done, float seconds) {
    // The limit is counted in frames, not in wall time: 20 s are 1200 frames, however long they
    // take to run.
    const int limit = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < limit; ++i) {
        // Tested before the frame, so a condition that already holds costs none; the test after
        // the loop sees the effect of the last frame.
        if (done()) return true;
        _host->frame(1);
        // The fakes answer on threads of their own, in wall time.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done() ? true : fail("not reached in " + std::to_string(seconds) + " s");
}

bool ScriptedRun::untilScreen(const std::string& name, float seconds) {
    std::vector<std::string> names;
    std::istringstream alternatives(name);
    // A name may list alternatives: "GameScene|GuideGameScene" is reached with either.
    for (std::string one; std::getline(alternatives, one, '|');) names.push_back(one);
    const bool reached = frameUntil(
        [&names] {
            auto* scene = dynamic_cast<BaseScene*>(ge::Director::getInstance()->getRunningScene());
            // A screen that is already changing to another does not count, as the next step would
            // act on one about to go.
            if (!scene || scene->isChangingScene()) return false;
            return std::find(names.begin(), names.end(), className(scene)) != names.end();
        },
        seconds);
    if (reached) return true;
    ge::Scene* scene = runningScene();
    std::string why;
    // For a loading screen the message adds how many signals it has had, which tells a missing
    // answer from a slow screen.
    if (auto* loading = dynamic_cast<LoadingScene*>(scene))
        why = " (" + std::to_string(loading->getSignals()) + " of its answers came)";
    return fail("the running screen is " + (scene ? className(scene) : std::string("none")) + why + ", not " + name);
}

bool ScriptedRun::tapDesign(const ge::Vec2& point) {
    const ge::GLView* view = ge::Director::getInstance()->getOpenGLView();
    const ge::Rect& viewport = view->getViewPortRect();
    // From design points to window coordinates with y downwards: with a scale of 0.25, no shift
    // and a height of 426, (400, 800) becomes (100, 226).
    const float x = point.x * view->getScaleX() + viewport.origin.x;
    const float y = view->getFrameSize().height - (point.y * view->getScaleY() + viewport.origin.y);
    // Press and release come with no frame between them, so the game sees a tap and not a hold.
    _host->mouseDown(x, y);
    _host->mouseUp(x, y);
    return true;
}

bool ScriptedRun::tapButton(int tag, float seconds) {
    ge::ui::Widget* widget = nullptr;
    if (!frameUntil(
            [&] {
                ge::Scene* scene = ge::Director::getInstance()->getRunningScene();
                // Looked up again at each check, because a screen may replace its widgets from one
                // frame to the next. No frame runs between the successful check and the tap, so
                // the pointer is still good there.
                widget = scene ? findTopWidget(scene, tag) : nullptr;
                return widget != nullptr;
            },
            seconds)) {
        return fail("no visible button with tag " + std::to_string(tag));
    }
    const ge::Vec2 point = centreOf(widget);
    // The widget has its own say about what touches it, so a tap it would not take fails here with
    // a clear message instead of doing nothing.
    if (!widget->hitTest(point)) return fail("the button's centre is outside it");
    return tapDesign(point);
}

bool ScriptedRun::tapCell(int row, int col) {
    Board* playing = board();
    if (!playing) return fail("no board");
    // The range is checked before the cell is fetched; rows and columns count from 0.
    if (row < 0 || col < 0 || row >= playing->getRows() || col >= playing->getCols()) return fail("no such cell");
    return tapDesign(centreOf(playing->getGrid(row, col)));
}

bool ScriptedRun::settleBoard(Board* playing, float seconds) {
    auto atRest = [playing] { return isAtRest(playing); };
    // Time is counted in play steps: 30 s are about 300 of them. The end of the run also ends the
    // wait.
    for (float t = 0; t < seconds && isRunning(); t += kPlayStep) {
        if (atRest()) return true;
        advance(kPlayStep);
    }
    return atRest() ? true : fail("the board does not come to rest");
}

bool ScriptedRun::playTurns(int turns) {
    Board* playing = board();
    if (!playing) return fail("no game screen with a board");
    const int cols = playing->getCols();
    for (int turn = 0; turn < turns; ++turn) {
        if (!settleBoard(playing, 30)) return false;
        // A full board ends the turns early and still counts as success; playGame() relies on
        // this.
        if (playing->getEmptyGridCount() == 0) return true;
        // The player names a cell by one number, row * cols + column: with 6 columns, 14 is row 2,
        // column 2. The tap goes through the window like a real one.
        const std::string action =
            _player->playTurn(*playing, [&](int tag, bool) { tapCell(tag / cols, tag % cols); });
        // An empty action means the player found no move although cells are free.
        if (action.empty()) {
            return fail("no piece can move after " + std::to_string(turn) + " turns, " +
                        std::to_string(playing->getEmptyGridCount()) + " cells empty");
        }
    }
    // Waits for the last turn's pieces too, so the next step finds a quiet board.
    return settleBoard(playing, 30);
}

bool ScriptedRun::playGame(int turns) {
    auto* game = dynamic_cast<GameScene*>(runningScene());
    Board* playing = game ? game->getBoard() : nullptr;
    if (!playing) return fail("no game screen with a board");
    if (!playTurns(turns)) return false;
    // playTurns() also succeeds when its turns run out, so the empty cells tell whether the game
    // is really over.
    if (playing->getEmptyGridCount() > 0) return fail("the game did not end in " + std::to_string(turns) + " turns");
    // The full board: the notice, then a tap anywhere starts the scoring.
    if (!frames(30)) return false;
    tapDesign(ge::Vec2(20, 20));
    // The score board is complete when its replay button has faded in (the
    // share offer follows at once).
    for (float t = 0; t < 300 && isRunning(); t += kPlayStep) {
        ge::Node* panel = game->getScorePanel();
        // Fetched anew each round: the panel and its button can appear at any time during the
        // scoring.
        ge::Node* replay = panel ? panel->getChildByTag(GameScene::REPLAY_TAG) : nullptr;
        // Full opacity means the fade is over; one more second of frames lets what follows it
        // appear.
        if (replay && replay->getOpacity() == 255) return frames(60);
        advance(kPlayStep);
    }
    return fail("no score board");
}

void ScriptedRun::advance(float seconds) {
    const long us = static_cast<long>(seconds * 1e6f);
    if (!_options.realTime) {
        // On the fake clock the whole step passes in one jump with a single pump, so 0.1 s costs
        // one round and not six frames.
        _host->clock().advanceMicroseconds(us);
        _host->pump();
        return;
    }
    const ge::test::FakeClock& clock = _host->clock();
    // The clock as one number of microseconds: 2 s and 500000 make 2500000. The seconds are
    // widened before they are multiplied.
    const auto at = [&clock] { return static_cast<long long>(clock.now.seconds) * 1000000 + clock.now.microseconds; };
    const long long until = at() + us;
    // In real time, frames run until the step has passed, and the last one may go a little beyond
    // it.
    while (at() < until && isRunning()) {
        const long long before = at();
        _host->frame(1);
        // No display link (in the background): no frame to wait for.
        if (at() == before) break;
    }
}

// Brings the tutorial to the end of the given step's text: it waits for that step, completes the
// text if it is still being typed, then waits until the text is shown. Unless the step is the
// last, the board must also report that it has not acted yet, so that the script's next tap is
// taken as this step's move.
bool ScriptedRun::tutorialStep(int step, bool last) {
    auto* tutorial = dynamic_cast<GuideGameScene*>(runningScene());
    GuideBoard* guide = tutorial ? tutorial->getGuideBoard() : nullptr;
    if (!guide) return fail("no tutorial board");
    // A text being typed is shown whole by a tap.
    if (!frameUntil([&] { return guide->getTextStep() == step; }, 20)) return false;
    if (tutorial->getTextLabel()->isTalking()) tapDesign(centreOf(guide->getGrid(2, 2)));
    // The last step takes no tap: its text is all.
    return frameUntil([&] { return guide->isTextShown() && (last || !guide->hasActed()); }, 20);
}

}  // namespace game_test
