/*
 * Holds a cell's piece and path mark, and keeps the forbid overlay in step with that mark. Piece
 * and link are plain pointers that the cell does not own. A mark change rebuilds the children,
 * while a shake borrows or makes the overlay and tells the board when play pauses and resumes.
 */
#include "model/Grid.h"

#include "actions/ActionInstant.h"
#include "actions/CallFunc.h"
#include "actions/DelayTime.h"
#include "actions/FadeTo.h"
#include "actions/MoveBy.h"
#include "actions/Repeat.h"
#include "actions/Sequence.h"
#include "base/Log.h"
#include "model/Board.h"
#include "model/Piece.h"

namespace {

constexpr int kWobbles = 3;
// One wobble takes 0.2 s, so three take 0.6 s. The shake without an overlay waits this long, so
// change it together with the MoveBy times in shake.
constexpr float kWobbleSeconds = kWobbles * 0.2f;  // (4, 0), (-8, 0), (4, 0) in 0.05 + 0.1 + 0.05 s
constexpr float kFadeSeconds = 0.3f;

}  // namespace

Grid* Grid::create(const std::string& frameName) {
    auto* grid = new Grid();
    if (grid->initWithSpriteFrameName(frameName)) {
        grid->autorelease();
        return grid;
    }
    delete grid;
    return nullptr;
}

bool Grid::isPassable() const {
    return !_piece || _piece->getState() == PieceState::NEW || _piece->getState() == PieceState::BURIED;
}

// When isPassable is false there is a piece, so _piece can be read here.
bool Grid::isOpen() const { return isPassable() || _piece->getState() == PieceState::STOOD_UP; }

void Grid::setState(GridState state) {
    _state = state;
    removeAllChildren();
    if (state == GridState::UNREACHABLE && isEmpty() && !addForbidOverlay()) {
        // A selection marks many cells at once: one line for the whole run.
        static bool reported = false;
        if (!reported) {
            reported = true;
            ge::log("Grid: the frame \"%s\" is missing; cells are marked without their forbid overlay",
                    FORBID_FRAME);
        }
    }
    // Only a REACHABLE cell keeps its link, so setting another mark cuts the cell out of an
    // earlier path.
    if (state != GridState::REACHABLE) _link = nullptr;
}

ge::Sprite* Grid::addForbidOverlay() {
    ge::Sprite* overlay = ge::Sprite::createWithSpriteFrameName(FORBID_FRAME);
    if (!overlay) return nullptr;
    const ge::Size& size = getContentSize();
    overlay->setPosition(size.width / 2, size.height / 2);
    addChild(overlay, 0, FORBID_TAG);
    return overlay;
}

ge::Vec2 Grid::getPiecePosition() const { return getPosition() + ge::Vec2(0.0f, 20.0f); }

Board* Grid::getBoard() const {
    const ge::Node* node = this;
    // A cell outside a full tree runs out of parents early. The loop then stops at null, and the
    // cast of null gives null.
    for (int i = 0; i < 3 && node; ++i) node = node->getParent();
    return dynamic_cast<Board*>(const_cast<ge::Node*>(node));
}

void Grid::shake(bool forced) {
    Board* board = getBoard();
    if (board) board->onPlayerAction();
    // One callback serves each ending below, and exactly one of them runs it, so every
    // onPlayerAction is paired with one onWaitingForPlayer.
    auto* waiting = ge::CallFunc::create([board] {
        if (board) board->onWaitingForPlayer();
    });
    const bool goes = _state != GridState::UNREACHABLE || forced;
    auto* overlay = dynamic_cast<ge::Sprite*>(getChildByTag(FORBID_TAG));
    if (!overlay) overlay = addForbidOverlay();
    if (!overlay) {
        ge::log("Grid: the frame \"%s\" is missing; the cell shakes without its forbid overlay", FORBID_FRAME);
        // Without its picture the shake still takes its time, and the board
        // hears that it waits again.
        runAction(ge::Sequence::create(ge::DelayTime::create(goes ? kWobbleSeconds + kFadeSeconds : kWobbleSeconds),
                                       waiting));
        return;
    }

    // The moves add up to 4 - 8 + 4 = 0, so the overlay ends where it began.
    auto* wobble = ge::Repeat::create(ge::Sequence::create(ge::MoveBy::create(0.05f, ge::Vec2(4, 0)),
                                                       ge::MoveBy::create(0.1f, ge::Vec2(-8, 0)),
                                                       ge::MoveBy::create(0.05f, ge::Vec2(4, 0))),
                                      kWobbles);
    if (goes) {
        // The board is told after 0.6 + 0.3 s, before the overlay removes itself.
        overlay->runAction(
            ge::Sequence::create(wobble, ge::FadeOut::create(kFadeSeconds), waiting, ge::RemoveSelf::create(true)));
    } else {
        // The overlay stays, since it is still the mark of an unreachable cell.
        overlay->runAction(ge::Sequence::create(wobble, waiting));
    }
}
