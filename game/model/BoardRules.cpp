// The rules of a turn: merges and their chains, bubbles, generation of new
// pieces, the opening position and the final clearing.
#include <algorithm>
#include <cstdio>

#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/FadeTo.h"
#include "actions/MoveBy.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "base/Log.h"
#include "model/Board.h"
#include "model/BoardScene.h"
#include "model/BoardServices.h"
#include "model/GameRandom.h"
#include "model/Grid.h"
#include "model/Piece.h"
#include "model/ScreenArea.h"
#include "files/FileUtils.h"
#include "text/Label.h"

namespace {

// The font of the score a cleared piece shows.
const char* const kScoreFont = "erasbd.ttf";

// The four lines through a cell, as (dRow, dCol).
const int kDirections[4][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}};

// The chance of a wildcard, by the pieces removed this turn (rows: 0, 1 to
// 3, 4, 5, 6 or more) and the empty cells (a quarter of the board or less,
// half or less, more than half).
const float kWildcardChance[5][3] = {
    {0.08f, 0.03f, 0.0f}, {0.1f, 0.05f, 0.02f}, {0.6f, 0.6f, 0.1f}, {0.8f, 0.8f, 0.2f}, {1.0f, 1.0f, 0.8f},
};

// Cumulative chances of the levels 1 to 9 of a new ordinary piece.
const float kLevelThresholds[9] = {0.4f, 0.7f, 0.8f, 0.9f, 0.95f, 0.97f, 0.985f, 0.997f, 1.0f};

// A count of 4 gives row 2, 5 gives row 3, and from 6 on the cap holds it at row 4.
int wildcardRow(int removed) {
    if (removed <= 0) return 0;
    if (removed <= 3) return 1;
    return std::min(removed, 6) - 2;
}

int drawLevel() {
    const float u = GameRandom::unit();
    for (int i = 0; i < 9; ++i) {
        // The first threshold that reaches the draw gives the level: 0.75 passes over 0.4 and 0.7,
        // stops at 0.8 and gives level 3.
        if (kLevelThresholds[i] >= u) return i + 1;
    }
    return 9;
}

}  // namespace

// ---- merges ----------------------------------------------------------------

std::vector<Piece*> Board::getLine(int row, int col, int dRow, int dCol) const {
    std::vector<Piece*> line;
    // The piece in this cell sets the level to match but is left out of the result, so a line of
    // four comes back as three pieces.
    const Grid* reference = getGrid(row, col);
    if (!reference || !reference->getPiece()) return line;
    const int level = reference->getPiece()->getLevel();
    for (int side : {1, -1}) {
        for (int r = row + side * dRow, c = col + side * dCol;; r += side * dRow, c += side * dCol) {
            const Grid* grid = getGrid(r, c);
            const Piece* piece = grid ? grid->getPiece() : nullptr;
            if (!piece || !piece->isSettled() ||
                (piece->getLevel() != level && piece->getLevel() != PieceLevel::WILDCARD)) {
                break;
            }
            line.push_back(grid->getPiece());
        }
    }
    return line;
}

std::vector<Piece*> Board::collectLines(Piece* piece) const {
    std::vector<Piece*> collected;
    // The piece must stand in a cell here. Its tag counts the cells row by row: with 7 columns,
    // tag 16 is row 2, column 2.
    const int tag = piece->getGrid()->getTag();
    for (const auto& direction : kDirections) {
        std::vector<Piece*> line = getLine(tag / _cols, tag % _cols, direction[0], direction[1]);
        // Three neighbours and the piece itself make four in a row. The directions share just the
        // middle cell, which getLine leaves out, so no piece is collected twice.
        if (line.size() >= 3) collected.insert(collected.end(), line.begin(), line.end());
    }
    return collected;
}

void Board::checkPiece(Piece* piece) {
    if (piece->getLevel() == PieceLevel::TOP) {
        sitDownPiece(piece);
        return;
    }
    if (!piece->getGrid()) return;

    if (piece->getLevel() != PieceLevel::WILDCARD) {
        const std::vector<Piece*> collected = collectLines(piece);
        if (collected.empty()) {
            sitDownPiece(piece);
            return;
        }
        // The list does not hold the piece itself, so it stays to be upgraded; onPieceUpgraded
        // then examines it again, which is how chains form.
        removePieces(collected);
        upgradePiece(piece);
        updateEdges();
        return;
    }

    // A wildcard takes the highest level that makes a line.
    for (int level = std::min(getMaxLevel(), PieceLevel::TOP - 1); level >= PieceLevel::FIRST; --level) {
        // collectLines reads the level from the piece on the board, so the wildcard must really
        // take on each level tried. The starting level was worked out while it was still a
        // wildcard, so it does not count itself.
        piece->setLevel(level);
        const std::vector<Piece*> collected = collectLines(piece);
        if (collected.empty()) continue;
        removePieces(collected);
        upgradePiece(piece);
        updateEdges();
        return;
    }
    piece->setLevel(PieceLevel::WILDCARD);
    sitDownPiece(piece);
}

void Board::removePieces(const std::vector<Piece*>& pieces) {
    for (Piece* piece : pieces) {
        _revealed.eraseObject(piece);
        // A removed piece left in this list could hold up the turn, as onPieceSatDown goes on only
        // once the list is empty.
        _sittingDown.eraseObject(piece);
        piece->remove();
    }
    // The merging piece is not counted: a plain line of four adds 3, two such lines at once add 6.
    _removedThisTurn += static_cast<int>(pieces.size());
    playEffect("remove");
}

// The piece is put on _upgrading before its upgrade starts and stays there until onPieceUpgraded;
// while the list holds anything, onPieceSatDown does not move the turn on.
void Board::upgradePiece(Piece* piece) {
    _upgrading.pushBack(piece);
    piece->upgrade();
    char sound[32];
    std::snprintf(sound, sizeof(sound), "p_%d_upgrade", piece->getLevel());
    playEffect(sound);
}

// A chain runs through here: off the list, the piece is checked again at its new level and either
// merges once more or sits down.
void Board::onPieceUpgraded(Piece* piece) {
    _upgrading.eraseObject(piece);
    checkPiece(piece);
}

void Board::sitDownPiece(Piece* piece) {
    if (_sittingDown.contains(piece)) return;
    _sittingDown.pushBack(piece);
    piece->sitDown();
}

void Board::onPieceSatDown(Piece* piece) {
    if (!_sittingDown.contains(piece)) return;
    _sittingDown.eraseObject(piece);
    // The last piece to settle moves the turn on: after a move the bubbles break, after the
    // revealed pieces new ones are generated. A piece still sitting down or upgrading holds both
    // back.
    if (!_sittingDown.empty() || !_upgrading.empty()) return;
    if (_state == BoardState::CHECKING_REVEALED) {
        generatePieces();
    } else if (_state == BoardState::MOVED) {
        _selected = nullptr;
        breakBubbles();
    } else if (!_selected) {
        onWaitingForPlayer();
    }
}

// ---- bubbles ---------------------------------------------------------------

void Board::breakBubbles() {
    _state = BoardState::BUBBLES_BREAKING;
    _revealed.clear();
    for (Grid* grid : _grids) {
        Piece* piece = grid->getPiece();
        if (!piece || !piece->isBuried()) continue;
        // _revealed keeps the pieces to examine for merges, _showing those whose showing has not
        // ended; both are filled before show() so that onPieceShown finds the piece.
        _revealed.pushBack(piece);
        _showing.pushBack(piece);
        piece->show();
    }
    if (_revealed.empty()) {
        generatePieces();
        return;
    }
    updateEdges();
    playEffect("bubble_broken");
}

void Board::onPieceShown(Piece* piece) {
    if (!_showing.contains(piece)) return;
    _showing.eraseObject(piece);
    if (!_showing.empty()) return;
    // Set before the pieces are examined, since onPieceSatDown reads the state to decide what
    // follows.
    _state = BoardState::CHECKING_REVEALED;
    // Examined from the back; a merge may take later ones off the list.
    while (!_revealed.empty()) {
        Piece* next = _revealed.back();
        // This extra reference keeps the piece alive after it leaves the list and while checkPiece
        // works on it.
        next->retain();
        _revealed.popBack();
        checkPiece(next);
        next->release();
    }
}

// ---- generation ------------------------------------------------------------

Grid* Board::getRandomEmptyGrid() const {
    const int r = GameRandom::next();
    const int total = _rows * _cols;
    for (int i = 0; i < total; ++i) {
        // Starts at a random cell and goes forward, wrapping at the end: with 49 cells and r = 100
        // it looks at cell 2 first and at cell 1 last. A full board gives null.
        Grid* grid = _grids[static_cast<size_t>((r % total + i) % total)];
        if (grid->isEmpty()) return grid;
    }
    return nullptr;
}

int Board::getMaxLevel() const { return highestLevelBelow(PieceLevel::WILDCARD); }

int Board::getMaxRegularLevel() const { return highestLevelBelow(PieceLevel::TOP); }

int Board::highestLevelBelow(int limit) const {
    int level = 1;
    for (const Grid* grid : _grids) {
        const Piece* piece = grid->getPiece();
        if (piece && !piece->isBuried() && piece->getLevel() < limit) level = std::max(level, piece->getLevel());
    }
    return level;
}

void Board::generatePieces() {
    _state = BoardState::GENERATING;
    const int removed = _removedThisTurn;
    // Taken and reset together, so the merges of the next turn are counted from 0.
    _removedThisTurn = 0;
    const int empty = getEmptyGridCount();
    const int quarter = _rows * _cols / 4;
    const int half = _rows * _cols / 2;

    if (empty == 0) {
        showGameOver();
        return;
    }

    int count = 3;
    if (empty <= half) {
        // A single draw decides the count. On 49 cells, quarter is 12 and half is 24: with 20
        // empty cells and something removed, a draw of 0.35 gives one piece.
        const float u = GameRandom::unit();
        // The limits tested with ud are compared as doubles: 0.3f widens to a little more than
        // 0.3, so that draw gives 3 pieces and not 2.
        const double ud = u;
        if (empty > quarter) {
            if (removed == 0) {
                count = ud <= 0.3 ? 2 : 3;
            } else {
                count = ud <= 0.2 ? 0 : ud <= 0.4 ? 1 : ud <= 0.7 ? 2 : 3;
            }
        } else {
            count = removed == 0 ? (u <= 0.5f ? 1 : 2) : (ud <= 0.8 ? 0 : 1);
        }
    }
    if (count == 0) {
        _state = BoardState::PLAYER_TURN;
        onWaitingForPlayer();
        return;
    }

    const float wildcardChance = kWildcardChance[wildcardRow(removed)][empty <= quarter ? 0 : empty <= half ? 1 : 2];
    const int maxLevel = getMaxLevel();
    bool wildcardPlaced = false;
    for (int i = 0; i < count; ++i) {
        Grid* grid = getRandomEmptyGrid();
        if (!grid) continue;
        int level = PieceLevel::WILDCARD;
        const float u = GameRandom::unit();
        if (wildcardPlaced || !(u <= wildcardChance)) {
            level = drawLevel();
            // A new ordinary piece does not go above the highest standing one: with a highest
            // level of 3, draws of 4 to 9 become PieceLevel::FIRST.
            if (level > maxLevel) level = PieceLevel::FIRST;
        }
        // Set before the piece is made, so a wildcard that cannot be created still uses up the one
        // allowed in a turn.
        wildcardPlaced = wildcardPlaced || level == PieceLevel::WILDCARD;
        Piece* piece = Piece::create(level, PieceState::IDLE);
        if (!piece) {
            ge::log("Board: no frames for a piece of level %d", level);
            continue;
        }
        addNewPiece(piece, grid);
    }
    if (_appearing.empty()) {
        // Nothing could be placed: the turn goes back to the player.
        _state = BoardState::PLAYER_TURN;
        onWaitingForPlayer();
        return;
    }
    playEffect("bubble");
}

void Board::addNewPiece(Piece* piece, Grid* grid) {
    _pieceLayer->addChild(piece);
    piece->setBoard(this);
    piece->setGrid(grid, true);
    _appearing.pushBack(piece);
    piece->bury();
}

void Board::addIdlePiece(Piece* piece, Grid* grid) {
    _pieceLayer->addChild(piece);
    piece->setState(PieceState::IDLE);
    piece->startIdle();
    piece->setBoard(this);
    piece->setGrid(grid, true);
}

void Board::onPieceBuried(Piece* piece) {
    if (!_appearing.contains(piece)) return;
    _appearing.eraseObject(piece);
    if (!_appearing.empty()) return;
    // A full board shows its last pieces before the game can end.
    if (getEmptyGridCount() == 0) {
        // Merges among the revealed pieces may free cells; if none do, generatePieces finds the
        // board full and calls showGameOver.
        breakBubbles();
        return;
    }
    _state = BoardState::PLAYER_TURN;
    onWaitingForPlayer();
}

void Board::newGame() {
    for (int level = 1; level <= 4; ++level) {
        for (int i = 0; i < 3; ++i) {
            Grid* grid = getRandomEmptyGrid();
            Piece* piece = grid ? Piece::create(level, PieceState::IDLE) : nullptr;
            if (piece) addIdlePiece(piece, grid);
        }
    }
    generatePieces();
    updateEdges();
}

// ---- the end of a game -----------------------------------------------------

void Board::showGameOver() {
    _state = BoardState::PLAYER_TURN;
    onWaitingForPlayer();
    if (_scene) _scene->showScoreNotice();
    saveScreenshot();
}

void Board::clearLevel(int level) {
    if (level == 1) {
        _state = BoardState::FINAL_CLEARING;
        if (_scene) _scene->startScoring();
        _bestFruit = getMaxLevel();
        _topRegularLevel = getMaxRegularLevel();
    }
    // Each level in turn; a level without pieces goes on to the next at once.
    for (; level <= PieceLevel::TOP; ++level) {
        int sum = 0;
        for (Grid* grid : _grids) {
            Piece* piece = grid->getPiece();
            if (!piece) continue;
            const bool wildcard = piece->getLevel() == PieceLevel::WILDCARD && level == _topRegularLevel;
            if (piece->getLevel() != level && !wildcard) continue;
            // Given the level, the wildcard shows the same score, and onPieceCleared reads the
            // right level to go on from. With a highest ordinary piece of 6, it is cleared among
            // the sixes.
            if (wildcard) piece->setLevel(level);
            _clearing.pushBack(piece);
            piece->clear();
            sum += Piece::scoreOf(level);
        }
        if (sum > 0) {
            _totalScore += sum;
            if (_scene) _scene->updateScore();
            // onPieceCleared calls back with the next level once this one is gone. After the top
            // level the loop does not run and the score board opens.
            return;
        }
    }
    if (_scene) _scene->showScoreBoard();
}

void Board::onPieceCleared(Piece* piece) {
    if (!_clearing.contains(piece)) return;
    _clearing.eraseObject(piece);
    if (_clearing.empty()) clearLevel(piece->getLevel() + 1);
}

void Board::showClearScore(Piece* piece) {
    // The text colour of each level 1 to 10.
    static const ge::Color4B kLevelColours[10] = {
        {157, 223, 63, 255}, {255, 253, 126, 255}, {242, 122, 29, 255}, {255, 49, 139, 255}, {255, 116, 159, 255},
        {90, 168, 254, 255}, {201, 89, 67, 255},   {216, 66, 16, 255},  {238, 85, 55, 255},  {157, 223, 63, 255},
    };
    const int level = piece->getLevel();
    char text[32];
    std::snprintf(text, sizeof(text), "+%d", Piece::scoreOf(level));
    if (ge::Label* label = ge::Label::createWithTTF(text, kScoreFont, 55)) {
        label->enableShadow(ge::Color4B(255, 235, 221, 255), ge::Size(2, -3), 0);
        if (level >= 1 && level <= 10) label->setTextColor(kLevelColours[level - 1]);
        label->setPosition(piece->getPosition());
        label->setOpacity(0);
        label->setScale(0.0f);
        _pieceLayer->addChild(label, 1);
        label->runAction(ge::Sequence::create(
            ge::Spawn::create(ge::ScaleTo::create(0.2f, 1.0f), ge::FadeIn::create(0.2f)),
            ge::Spawn::create(ge::EaseOut::create(ge::MoveBy::create(0.9f, ge::Vec2(0, 30)), 2.0f),
                              ge::EaseIn::create(ge::FadeOut::create(0.9f), 2.0f)),
            ge::RemoveSelf::create(true)));
    } else {
        static bool told = false;
        if (!told) ge::log("Board: no score labels: the font %s cannot be loaded", kScoreFont);
        told = true;
    }
    if (!_clearing.empty() && _clearing.front() == piece) playEffect("remove");
}

void Board::saveScreenshot() {
    const ge::Size& size = getContentSize();
    ge::RenderTexture* picture = createScreenAreaTexture(getPosition() - ge::Vec2(size.width / 2, size.height / 2),
                                                         ge::Size(size.width, size.height + 100));
    if (!picture) {
        ge::log("Board: the picture of the board cannot be made");
        return;
    }
    picture->begin();
    _root->visit();
    picture->end();

    const std::string path = ge::FileUtils::getInstance()->getWritablePath() + SCREENSHOT_FILE;
    // With the old file gone first, a failed save does not leave the picture of an earlier board.
    if (_services) _services->removeFile(path);
    // The renderer saves it later in this frame; after that frame the picture
    // is not needed any more.
    _screenshot->reset(picture);
    // The callback may run after the board is gone; a weak pointer lets it find that out.
    std::weak_ptr<ge::RefPtr<ge::RenderTexture>> holder = _screenshot;
    picture->saveToFile(SCREENSHOT_FILE, true, [holder](ge::RenderTexture* saved, const std::string&) {
        const auto held = holder.lock();
        if (!held || held->get() != saved) return;
        // Dropping the holder's reference could destroy the picture inside its own callback, so it
        // is kept until the autorelease pool is emptied.
        saved->retain();
        saved->autorelease();
        held->reset();
    });
}
