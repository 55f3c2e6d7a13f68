/*
 * Drives a piece through its life on the board: a method such as show or upgrade sets the state at
 * once, runs an action sequence and tells the board from a callback inside it. Frames are looked
 * up by level and action name, so the level must be set before an animation is built, and the
 * sheets must already be in the sprite frame cache. Action tags let a later step cancel an earlier
 * one together with its callback. The callbacks test the board pointer when they run, since it can
 * be cleared while they wait.
 */
#include "model/Piece.h"

#include <cstdio>
#include <string>

#include "actions/ActionInstant.h"
#include "sprites/Animate.h"
#include "actions/CallFunc.h"
#include "actions/DelayTime.h"
#include "actions/Repeat.h"
#include "actions/Sequence.h"
#include "model/Board.h"
#include "model/GameRandom.h"
#include "model/Grid.h"
#include "model/PieceAnimations.h"
#include "sprites/Animation.h"
#include "sprites/SpriteFrameCache.h"

using ge::CallFunc;
using ge::Sequence;

namespace {

// Level 3, "show", index 7 gives "p_3_show_0007.png"; the index is padded to four digits.
std::string frameName(int level, const std::string& action, int index) {
    char name[64];
    std::snprintf(name, sizeof(name), "p_%d_%s_%04d.png", level, action.c_str(), index);
    return name;
}

int frameCount(const std::string& action, int level) {
    auto found = PIECE_ANIMATION_FRAMES.find(action);
    // The level is checked before it becomes an index, because setLevel and upgrade accept a value
    // without a range check. Level 11 reads index 10, the last entry.
    if (found == PIECE_ANIMATION_FRAMES.end() || level < PieceLevel::FIRST || level > PieceLevel::WILDCARD) return 0;
    return found->second[static_cast<size_t>(level - 1)];
}

}  // namespace

const std::vector<std::string>& Piece::sheets() {
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (int level = PieceLevel::FIRST; level <= PieceLevel::WILDCARD; ++level)
            list.push_back("p_" + std::to_string(level) + "_ani.plist");
        return list;
    }();
    return names;
}

Piece* Piece::create(int level, PieceState look) {
    auto* piece = new Piece();
    if (piece->initWithLevel(level, look)) {
        // The pool takes over the reference from new, so a caller that keeps the piece must retain
        // it or add it to a parent.
        piece->autorelease();
        return piece;
    }
    delete piece;
    return nullptr;
}

bool Piece::initWithLevel(int level, PieceState look) {
    if (level < PieceLevel::FIRST || level > PieceLevel::WILDCARD) return false;
    const char* action = nullptr;
    if (look == PieceState::BURIED) action = "show";
    if (look == PieceState::IDLE) action = "standup";
    // A look other than BURIED or IDLE leaves the action null and fails here, before the level is
    // stored.
    if (!action || !initWithSpriteFrameName(frameName(level, action, 1))) return false;
    _level = level;
    return true;
}

// Shifting by twice the level multiplies by 4 per level: level 3 gives 1 << 6 = 64, level 11 gives
// 1 << 22 = 4194304.
int Piece::scoreOf(int level) { return level < 0 ? 0 : 1 << (2 * level); }

bool Piece::isSettled() const {
    return _state == PieceState::SHOWN || _state == PieceState::SITTING || _state == PieceState::IDLE;
}

void Piece::setGrid(Grid* grid, bool place) {
    if (!grid) {
        // The cell is emptied only while it still names this piece, so a piece that has since
        // taken the cell is not wiped out.
        if (_grid && _grid->getPiece() == this) _grid->setPiece(nullptr);
        return;
    }
    // The previous cell is not told here. A piece that changes cells must first call this with
    // null, as moveTo does, or both cells would name it.
    _grid = grid;
    grid->setPiece(this);
    if (place) setPosition(grid->getPiecePosition());
    // A greater cell tag gives a lower z order, so that piece is drawn earlier and appears behind.
    setLocalZOrder(-grid->getTag());
}

ge::Animation* Piece::createAnimation(const std::string& action) const {
    ge::Vector<ge::SpriteFrame*> frames;
    ge::SpriteFrameCache* cache = ge::SpriteFrameCache::getInstance();
    const int count = frameCount(action, _level);
    for (int i = 1; i <= count; ++i) {
        if (ge::SpriteFrame* frame = cache->getSpriteFrameByName(frameName(_level, action, i))) frames.pushBack(frame);
    }
    auto fps = PIECE_ANIMATION_FPS.find(action);
    // The delay is the time of one frame: "sellcute" at 10 frames a second gives 0.1 s, so the 8
    // frames of level 1 last 0.8 s.
    const double delay = fps == PIECE_ANIMATION_FPS.end() ? 0.0 : 1.0 / fps->second;
    return ge::Animation::createWithSpriteFrames(frames, static_cast<float>(delay), 1);
}

ge::FiniteTimeAction* Piece::animate(const std::string& action) const {
    return ge::Animate::create(createAnimation(action));
}

void Piece::bury() {
    _state = PieceState::NEW;
    // The state stays NEW until this callback runs; only then is the piece BURIED and the board
    // told.
    runAction(CallFunc::create([this] {
        _state = PieceState::BURIED;
        startBubbleLoop();
        if (_board) _board->onPieceBuried(this);
    }));
}

void Piece::startBubbleLoop() {
    // Stopping by tag first leaves one bubble loop running however often this is called.
    stopActionByTag(PIECE_BUBBLE_LOOP);
    ge::Action* loop = runAction(ge::RepeatForever::create(ge::Animate::create(createAnimation("bury"))));
    loop->setTag(PIECE_BUBBLE_LOOP);
}

void Piece::show() {
    // Set before the animation starts, so isSettled is already true while "show" still plays.
    _state = PieceState::SHOWN;
    stopActionByTag(PIECE_BUBBLE_LOOP);
    runAction(Sequence::create(animate("show"), CallFunc::create([this] {
                                   if (_board) _board->onPieceShown(this);
                               })));
}

void Piece::sitDown() {
    // Cancels an unfinished stand-up, whose callback would otherwise tell the board that it is
    // waiting for the player.
    stopActionByTag(PIECE_STAND_UP);
    // The old state is kept because the choice of animation below depends on it, and the next line
    // overwrites it.
    const PieceState previous = _state;
    _state = PieceState::SITTING;
    auto* satDown = CallFunc::create([this] {
        _state = PieceState::IDLE;
        startIdle();
        if (_board) _board->onPieceSatDown(this);
    });
    // A piece that comes straight from SHOWN, or the top piece, which has no "sitdown" frames,
    // goes to the callback without an animation. Others play "sitdown" first.
    ge::Action* action = previous == PieceState::SHOWN || _level == PieceLevel::TOP
                             ? static_cast<ge::Action*>(Sequence::create(satDown))
                             : Sequence::create(animate("sitdown"), satDown);
    runAction(action)->setTag(PIECE_SIT_DOWN);
}

void Piece::startIdle() {
    // A piece idles once: a second loop would double the flourishes.
    stopActionByTag(PIECE_IDLE_LOOP);
    // The wait is drawn once per call, so every round of this loop pauses equally long: u = 0.25
    // gives 4 + 15 = 19 s.
    const float u = GameRandom::unit();
    const auto wait = static_cast<float>(4.0 + static_cast<double>(60.0f * u));
    ge::Action* loop =
        runAction(ge::RepeatForever::create(Sequence::create(ge::DelayTime::create(wait), animate("sellcute"))));
    loop->setTag(PIECE_IDLE_LOOP);
}

void Piece::standUp() {
    // A pending sit-down must go first, since its callback would set IDLE over STOOD_UP and start
    // the idle loop again.
    stopActionByTag(PIECE_SIT_DOWN);
    stopActionByTag(PIECE_IDLE_LOOP);
    _state = PieceState::STOOD_UP;
    runAction(Sequence::create(animate("standup"), CallFunc::create([this] {
                                   if (_board) _board->onWaitingForPlayer();
                               })))
        ->setTag(PIECE_STAND_UP);
}

void Piece::standUpTop() {
    if (_level != PieceLevel::TOP) return;
    // The idle loop pauses for the stand-up and is started again by the callback, with a newly
    // drawn wait. The state is left as it is.
    stopActionByTag(PIECE_IDLE_LOOP);
    runAction(Sequence::create(animate("standup"), CallFunc::create([this] { startIdle(); })));
}

void Piece::moveTo(Grid* target) {
    _state = PieceState::MOVING;
    // The old cell is released before the next call replaces _grid; in the other order it would
    // keep naming this piece. The position does not change until the callback places the piece.
    setGrid(nullptr, false);
    setGrid(target, false);
    runAction(CallFunc::create([this] {
        // Ends idling and any stand-up before the new sequence is started; stopping later would
        // cancel the move as well.
        stopAllActions();
        Grid* grid = _grid;
        runAction(Sequence::create(ge::Place::create(grid->getPiecePosition()), animate("move"),
                                   CallFunc::create([this] {
                                       if (_board) _board->onPieceMoved(this);
                                   })));
    }));
}

void Piece::upgrade() {
    // Raised before animate is called, so the frames are those of the new level: a piece going
    // from 2 to 3 plays "p_3_upgrade_0001.png" onwards.
    ++_level;
    _state = PieceState::UPGRADING;
    stopActionByTag(PIECE_IDLE_LOOP);
    runAction(Sequence::create(animate("upgrade"), CallFunc::create([this] {
                                   if (_board) _board->onPieceUpgraded(this);
                               })));
}

void Piece::remove() {
    // Dropped first, so callbacks of actions still running find no board to call.
    _board = nullptr;
    setGrid(nullptr, false);
    stopActionByTag(PIECE_IDLE_LOOP);
    _state = PieceState::REMOVED;
    runAction(Sequence::create(animate("remove"), ge::RemoveSelf::create(true)));
}

void Piece::clear() {
    // The board pointer stays set here, unlike in remove, because both callbacks below need it.
    // The cell is free at once, while the piece remains visible until the last step.
    setGrid(nullptr, false);
    stopActionByTag(PIECE_IDLE_LOOP);
    _state = PieceState::CLEARED;
    runAction(Sequence::create(ge::DelayTime::create(0.3f), CallFunc::create([this] {
                                   if (_board) _board->showClearScore(this);
                               }),
                               animate("remove"), CallFunc::create([this] {
                                   if (_board) _board->onPieceCleared(this);
                               }),
                               ge::RemoveSelf::create(true)));
}
