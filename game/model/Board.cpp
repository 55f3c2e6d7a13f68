// The board's layout, touches, selection and moves.
#include "model/Board.h"

#include <cstdio>
#include <deque>

#include "actions/ActionInstant.h"
#include "sprites/Animate.h"
#include "actions/DelayTime.h"
#include "actions/FadeTo.h"
#include "actions/Sequence.h"
#include "audio/SimpleAudioEngine.h"
#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "model/BoardScene.h"
#include "model/BoardServices.h"
#include "model/GameSave.h"
#include "model/Grid.h"
#include "model/Piece.h"
#include "model/User.h"
#include "sprites/Animation.h"
#include "sprites/SpriteBatchNode.h"
#include "sprites/SpriteFrameCache.h"

namespace {

constexpr int kBatchCapacity = 29;

// The pattern must hold exactly one int conversion: "grid_%d.png" with 16 gives "grid_16.png".
// Names longer than 63 characters are cut.
std::string numberedFrame(const char* pattern, int number) {
    char name[64];
    std::snprintf(name, sizeof(name), pattern, number);
    return name;
}

}  // namespace

const std::vector<std::string>& Board::pictures() {
    static const std::vector<std::string> names = {"grids.plist"};
    return names;
}

// The board comes back autoreleased, so the caller must add it to a node or retain it to keep it.
// When init fails, the half-built board is deleted here and the caller gets null.
Board* Board::create(int rows, int cols, const ge::Size& cellSize, BoardScene* scene) {
    auto* board = new Board();
    if (board->init(rows, cols, cellSize, scene)) {
        board->autorelease();
        return board;
    }
    delete board;
    return nullptr;
}

Board::~Board() = default;

bool Board::init(int rows, int cols, const ge::Size& cellSize, BoardScene* scene) {
    if (!Node::init() || rows < 1 || cols < 1) return false;
    _scene = scene;
    _rows = rows;
    _cols = cols;
    _cellSize = cellSize;
    // Places the board by its middle; its children still count from the lower left corner.
    setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    setContentSize(ge::Size(cols * cellSize.width, rows * cellSize.height));

    _root = ge::Node::create();
    addChild(_root);
    auto* cells = ge::SpriteBatchNode::create(GRIDS_TEXTURE, kBatchCapacity);
    if (!cells) return false;
    _cellLayer = cells;
    _root->addChild(_cellLayer, 1, CELL_LAYER_TAG);

    _grids.assign(static_cast<size_t>(rows * cols), nullptr);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            // Neighbouring cells differ by one in i + j, which gives the checkerboard.
            Grid* grid = Grid::create((i + j) % 2 == 1 ? "grid_0_1.png" : "grid_0_0.png");
            if (!grid) return false;
            // The outer ring sits one point inward.
            ge::Vec2 position = getGridPosition(i, j);
            // A corner cell moves on both axes. On a board with a single row or column the two
            // shifts cancel out.
            if (i == 0) position.y += 1;
            if (i == rows - 1) position.y -= 1;
            if (j == 0) position.x += 1;
            if (j == cols - 1) position.x -= 1;
            grid->setPosition(position);
            // The tag is also the index in _grids, and the search and the footprints work back
            // from it. With 7 columns, cell (2, 3) has tag 17, and 17 / 7 = 2, 17 % 7 = 3.
            const int tag = j + i * cols;
            _cellLayer->addChild(grid, 0, tag);
            _grids[static_cast<size_t>(tag)] = grid;
        }
    }

    auto* edges = ge::SpriteBatchNode::create(GRIDS_TEXTURE, kBatchCapacity);
    auto* footprints = ge::SpriteBatchNode::create(GRIDS_TEXTURE, kBatchCapacity);
    if (!edges || !footprints) return false;
    _edgeLayer = edges;
    _footprintLayer = footprints;
    _pieceLayer = ge::Node::create();
    _root->addChild(_edgeLayer, 2, EDGE_LAYER_TAG);
    _root->addChild(_footprintLayer, 3, FOOTPRINT_LAYER_TAG);
    _root->addChild(_pieceLayer, 4, PIECE_LAYER_TAG);
    return true;
}

// ---- layout ----------------------------------------------------------------

Grid* Board::getGrid(int row, int col) const {
    // The column needs its own check: with 7 columns, (0, 7) would otherwise give index 7, which
    // is cell (1, 0). Callers that look at neighbours rely on the null at the rim.
    if (row < 0 || row >= _rows || col < 0 || col >= _cols) return nullptr;
    return _grids[static_cast<size_t>(col + row * _cols)];
}

Grid* Board::getGrid(int index) const {
    if (index < 0 || index >= _rows * _cols) return nullptr;
    return _grids[static_cast<size_t>(index)];
}

ge::Vec2 Board::getGridPosition(int row, int col) const {
    // The column gives x and the row gives y. With cells of 100 by 100, cell (2, 3) has its centre
    // at (350, 250).
    return ge::Vec2((col + 0.5f) * _cellSize.width, (row + 0.5f) * _cellSize.height);
}

int Board::getEmptyGridCount() const {
    int count = 0;
    for (Grid* grid : _grids) count += grid->isEmpty() ? 1 : 0;
    return count;
}

void Board::setAllGridsState(GridState state) {
    for (Grid* grid : _grids) grid->setState(state);
}

void Board::playEffect(const std::string& name) {
    audio::SimpleAudioEngine::getInstance()->playEffect((name + ".mp3").c_str(), false, 1.0f, 0.0f, 1.0f);
}

void Board::updateEdges() {
    for (ge::Node* old : _edgeLayer->getChildren()) {
        // The old sprites remove themselves when their actions run, not here, so the child list
        // doesn't change while this loop walks it.
        old->runAction(ge::Sequence::create(ge::FadeOut::create(0.0f), ge::RemoveSelf::create(true)));
    }
    auto closed = [this](int row, int col) {
        const Grid* grid = getGrid(row, col);
        return grid && !grid->isOpen();
    };
    // The rim counts as closed for the four sides but not for the corners below, which ask
    // closed() and so need a real cell.
    auto closedOrOutside = [this, &closed](int row, int col) { return !getGrid(row, col) || closed(row, col); };
    auto addEdge = [this](int number, int row, int col) {
        ge::Sprite* sprite = ge::Sprite::createWithSpriteFrameName(numberedFrame("grid_%d.png", number));
        if (!sprite) return;
        sprite->setPosition(getGridPosition(row, col));
        _edgeLayer->addChild(sprite);
        sprite->runAction(ge::FadeIn::create(0.0f));
    };

    for (int i = 0; i < _rows; ++i) {
        for (int j = 0; j < _cols; ++j) {
            if (closed(i, j)) {
                addEdge(16, i, j);
                continue;
            }
            // One bit a side: 8 above, 4 below, 2 left, 1 right, and the sum is the number of the
            // frame. Cell (0, 0) with open neighbours has the rim below and to its left, so it
            // gets 4 + 2 = 6, "grid_6.png".
            const int mask = (closedOrOutside(i + 1, j) ? 8 : 0) | (closedOrOutside(i - 1, j) ? 4 : 0) |
                             (closedOrOutside(i, j - 1) ? 2 : 0) | (closedOrOutside(i, j + 1) ? 1 : 0);
            // Corners are drawn as sprites of their own, so one open cell can carry up to four of
            // them besides its side border.
            if (closed(i + 1, j - 1)) addEdge(17, i, j);
            if (closed(i - 1, j - 1)) addEdge(18, i, j);
            if (closed(i + 1, j + 1)) addEdge(19, i, j);
            if (closed(i - 1, j + 1)) addEdge(20, i, j);
            if (mask != 0) addEdge(mask, i, j);
        }
    }
}

// ---- on the screen ---------------------------------------------------------

void Board::onEnter() {
    Node::onEnter();
    ge::EventDispatcher* dispatcher = ge::Director::getInstance()->getEventDispatcher();
    auto* touches = ge::EventListenerTouchOneByOne::create();
    // A touch that onTouchBegan claims goes no further to the listeners behind the board.
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](ge::Touch* touch, ge::Event* event) { return onTouchBegan(touch, event); };
    touches->onTouchMoved = [this](ge::Touch* touch, ge::Event* event) { onTouchMoved(touch, event); };
    touches->onTouchEnded = [this](ge::Touch* touch, ge::Event* event) { onTouchEnded(touch, event); };
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);
    _listeners.push_back(touches);
    _listeners.push_back(dispatcher->addCustomEventListener(GameSave::EVENT_NOTICE_SAVE_GAME,
                                                            [this](ge::EventCustom*) { saveGame(); }));
}

void Board::onExit() {
    saveGame();
    removeListeners();
    Node::onExit();
}

// The listeners' functions hold a bare pointer to the board, so they must be gone before it is.
// Emptying the list lets a later onEnter register new ones.
void Board::removeListeners() {
    ge::EventDispatcher* dispatcher = ge::Director::getInstance()->getEventDispatcher();
    for (ge::EventListener* listener : _listeners) dispatcher->removeEventListener(listener);
    _listeners.clear();
}

void Board::saveGame() {
    // Without services or a store nothing is saved.
    if (GameSave* store = _services ? _services->getGameSave() : nullptr) store->save(this);
}

// ---- touches ---------------------------------------------------------------

bool Board::onTouchBegan(ge::Touch* touch, ge::Event*) {
    if ((_scene && _scene->hasBanner()) || _state != BoardState::PLAYER_TURN) return false;
    // On a full board any tap starts the final clearing from level 1. This comes before the test
    // for moves, so a player who has none left can still finish the game.
    if (getEmptyGridCount() == 0) {
        clearLevel(1);
        return true;
    }
    User* user = _services ? _services->getUser() : nullptr;
    if (!user || !user->hasMove()) return false;

    const ge::Vec2 point = convertToNodeSpace(touch->getLocation());
    const ge::Size& size = getContentSize();
    // A touch beside the board is left unclaimed for others.
    if (point.x < 0 || point.y < 0 || point.x > size.width || point.y > size.height) return false;

    // A point on the top or right edge is inside the board but names no cell.
    Grid* grid = getGrid(static_cast<int>(point.y / _cellSize.height), static_cast<int>(point.x / _cellSize.width));
    if (!grid) return true;
    if (grid->isEmpty()) {
        touchEmptyGrid(grid);
    } else {
        touchPiece(grid);
    }
    // The tap may have made a piece stand up or sit down, which changes the cells that count as
    // closed.
    updateEdges();
    return true;
}

// The cell must hold a piece. A TOP piece stands up without becoming _selected, so it can't be
// sent to another cell. States without a case ignore the tap.
void Board::touchPiece(Grid* grid) {
    Piece* piece = grid->getPiece();
    switch (piece->getState()) {
        case PieceState::BURIED:
            touchBubble();
            break;
        case PieceState::IDLE:
            // The earlier selection goes first, so that no more than one piece is selected and its
            // marks don't mix with the new ones.
            putDownSelection();
            if (piece->getLevel() == PieceLevel::TOP) {
                piece->standUpTop();
                playEffect("p_10_standup");
            } else {
                standUpPiece(piece);
            }
            break;
        case PieceState::STOOD_UP:
            onPlayerAction();
            putDownSelection();
            break;
        default:
            break;
    }
}

void Board::putDownSelection() {
    if (!_selected) return;
    sitDownPiece(_selected);
    _selected = nullptr;
    setAllGridsState(GridState::NONE);
}

void Board::touchBubble() {
    breakBubbles();
    onPlayerAction();
    putDownSelection();
}

void Board::standUpPiece(Piece* piece) {
    onPlayerAction();
    piece->standUp();
    playEffect(numberedFrame("p_%d_standup", piece->getLevel()));
    _selected = piece;
    // A wildcard may go to any cell, so no search is run and no links are set for it.
    if (piece->getLevel() == PieceLevel::WILDCARD) {
        setAllGridsState(GridState::REACHABLE);
    } else {
        // The search takes REACHABLE as already visited, so all cells must be reset before it
        // starts.
        setAllGridsState(GridState::UNREACHABLE);
        findReachableGrids(piece->getGrid());
    }
}

void Board::findReachableGrids(Grid* start) {
    // Breadth first. A cell can be queued more than once before it is taken;
    // each queuing overwrites its link, and on a grid every link still points
    // one step closer to the start.
    std::deque<Grid*> queue{start};
    static const int kSteps[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    while (!queue.empty()) {
        Grid* current = queue.front();
        // The start is marked before its neighbours are looked at, so this search never gives it a
        // link. movePiece relies on that to know where the path ends.
        current->setState(GridState::REACHABLE);
        const int row = current->getTag() / _cols;
        const int col = current->getTag() % _cols;
        for (const auto& step : kSteps) {
            Grid* next = getGrid(row + step[0], col + step[1]);
            if (next && next->isPassable() && next->getState() != GridState::REACHABLE) {
                next->setLink(current);
                queue.push_back(next);
            }
        }
        queue.pop_front();
    }
}

void Board::touchEmptyGrid(Grid* grid) {
    // With nothing selected, or no way to the cell, the tap is refused and costs no move.
    if (!_selected || grid->getState() == GridState::UNREACHABLE) {
        grid->shake(false);
        playEffect("grid_forbid_0");
        return;
    }
    if (grid->getState() != GridState::REACHABLE) return;
    User* user = _services ? _services->getUser() : nullptr;
    // The move is paid for before the piece walks. When there is no user or the move can't be
    // paid, the cell shakes and the selection stays.
    if (user && user->consumeMove(1)) {
        movePiece(_selected, grid);
    } else {
        grid->shake(true);
    }
}

void Board::movePiece(Piece* piece, Grid* target) {
    onPlayerAction();
    piece->moveTo(target);
    // Touches are refused from here on, as the board is no longer at PLAYER_TURN. onPieceMoved
    // takes the turn further when the walk ends.
    _state = BoardState::MOVING;
    if (piece->getLevel() != PieceLevel::WILDCARD) {
        // The path runs from the target back to the start through the links.
        std::vector<Grid*> path;
        for (Grid* grid = target; grid; grid = grid->getLink()) path.push_back(grid);
        const int steps = static_cast<int>(path.size()) - 1;
        // Neither the start nor the target gets a footprint. For a path of target, B, A, start,
        // steps is 3: m = 1 marks path[2], which is A, and m = 2 marks path[1], which is B.
        for (int m = 1; m < steps; ++m) addFootprint(path[static_cast<size_t>(steps - m)], m);
    }
    setAllGridsState(GridState::NONE);
    playEffect("move");
}

void Board::addFootprint(Grid* grid, int step) {
    ge::SpriteFrameCache* cache = ge::SpriteFrameCache::getInstance();
    ge::Vector<ge::SpriteFrame*> frames;
    for (int i = 1; i <= 6; ++i) {
        // A missing frame is skipped, which only makes the animation shorter.
        if (ge::SpriteFrame* frame = cache->getSpriteFrameByName(numberedFrame("grid_footprint_%04d.png", i))) {
            frames.pushBack(frame);
        }
    }
    ge::Sprite* footprint = ge::Sprite::createWithSpriteFrameName("grid_footprint_0001.png");
    if (!footprint) return;
    footprint->setPosition(grid->getPosition());
    footprint->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    // Footprints grow along the way: 1.1 times at step 1, 1.3 times at step 3.
    footprint->setScale(1.0f + 0.1f * step);
    footprint->setVisible(false);
    _footprintLayer->addChild(footprint);

    // Turned the way the piece walks, from the previous cell to this one.
    float rotation = 0.0f;
    // The tags tell the direction: one less is the cell to the left, _cols less the cell below.
    // With 7 columns, going from tag 10 to tag 17 is a step up and gives 90 degrees. A step to the
    // left keeps 0, so it has no case.
    if (const Grid* previous = grid->getLink()) {
        const int from = previous->getTag();
        const int here = grid->getTag();
        if (from == here - 1) rotation = 180.0f;
        if (from == here - _cols) rotation = 90.0f;
        if (from == here + _cols) rotation = -90.0f;
    }
    footprint->setRotation(rotation);
    // Each footprint waits its turn, so they appear one after another: step 3 shows after 0.12
    // seconds. Six frames at 12 a second then play once, for half a second, and the sprite removes
    // itself.
    footprint->runAction(ge::Sequence::create(
        ge::DelayTime::create(0.04f * step), ge::Show::create(),
        ge::Animate::create(ge::Animation::createWithSpriteFrames(frames, 1.0f / 12.0f, 1)),
        ge::RemoveSelf::create(true)));
}

// The piece calls this when its walk ends. The state changes first, so the rules that checkPiece
// starts already run in the MOVED phase.
void Board::onPieceMoved(Piece* piece) {
    _state = BoardState::MOVED;
    checkPiece(piece);
}
