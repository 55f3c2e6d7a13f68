#pragma once
// The play field: rows x cols cells (Grid) with the pieces on them (Piece).
// It turns the player's taps into selections and moves and runs the rules of
// a turn: a piece walks to a cell it can reach through free cells and spends
// one move; four or more of a level in a line merge into the next level, in
// chains; bubbles open; new pieces come in bubbles; when no cell is left the
// game ends and the board clears itself level by level for the score. The
// game in progress is saved and restored through GameSave.
//
// Node tree: the board -> its root -> the cell layer (a sprite batch of
// "grids.pvr.gez"; z 1, tag 1), the edge layer (z 2, tag 3), the footprint
// layer (z 3, tag 4) and the piece layer (a plain node; z 4, tag 2). Cell
// (row, col) has the tag col + row x cols: rows grow upward from the bottom,
// columns to the right.
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "math/Geometry.h"
#include "sprites/RenderTexture.h"
#include "scene/Node.h"

namespace ge {
class Event;
class EventListener;
class Touch;
}  // namespace ge
class BoardScene;
class BoardServices;
class Grid;
class Piece;
enum class GridState : int;

// The board's phase of a turn.
enum class BoardState : int {
    PLAYER_TURN = 1,        // touches are accepted
    MOVING = 2,             // the selected piece walks
    MOVED = 3,              // the moved piece is examined; merges run
    BUBBLES_BREAKING = 4,   // buried pieces are being shown
    CHECKING_REVEALED = 5,  // revealed pieces are examined
    GENERATING = 6,         // new pieces appear
    FINAL_CLEARING = 7,     // the end-of-game clearing runs
};

class Board : public ge::Node {
public:
    // The tags of the root's layers.
    static constexpr int CELL_LAYER_TAG = 1;
    static constexpr int PIECE_LAYER_TAG = 2;
    static constexpr int EDGE_LAYER_TAG = 3;
    static constexpr int FOOTPRINT_LAYER_TAG = 4;
    // The sprite sheet texture of cells, edges and footprints.
    static constexpr const char* GRIDS_TEXTURE = "grids.pvr.gez";
    // Where the picture of a full board goes, under the writable directory.
    static constexpr const char* SCREENSHOT_FILE = "upcache/board_screenshot.png";

    // The sheet of its cells (its pieces' are held for the whole run:
    // Piece::sheets).
    static const std::vector<std::string>& pictures();
    // A new board; null when its cells cannot be made (missing frames or
    // texture). `scene` may be null.
    static Board* create(int rows, int cols, const ge::Size& cellSize, BoardScene* scene);

    ~Board() override;

    // The player record, the game store and the file removal the board uses
    // (not owned; see BoardServices). Null: none.
    void setServices(BoardServices* services) { _services = services; }

    // Listens to touches and to the save notice while on the screen; saves
    // the game when it leaves.
    void onEnter() override;
    void onExit() override;

    // Layout.
    int getRows() const { return _rows; }
    int getCols() const { return _cols; }
    const ge::Size& getCellSize() const { return _cellSize; }
    // Null outside the board.
    Grid* getGrid(int row, int col) const;
    Grid* getGrid(int index) const;
    // The centre of cell (row, col) in the board's space.
    ge::Vec2 getGridPosition(int row, int col) const;
    int getEmptyGridCount() const;
    void setAllGridsState(GridState state);
    // Redraws the edges: a tile under each standing piece, borders on the
    // other cells towards those and towards the rim.
    void updateEdges();
    // Plays "<name>.mp3" once.
    void playEffect(const std::string& name);

    ge::Node* getCellLayer() const { return _cellLayer; }
    ge::Node* getEdgeLayer() const { return _edgeLayer; }
    ge::Node* getFootprintLayer() const { return _footprintLayer; }
    ge::Node* getPieceLayer() const { return _pieceLayer; }
    Piece* getSelectedPiece() const { return _selected; }

    // The saved game in progress (see GameSave for the file).
    BoardState getState() const { return _state; }
    // One entry a cell in tag order: null when empty, -level for a piece in a
    // bubble (NEW or BURIED), +level otherwise.
    ge::ValueVector getPieceLevels() const;
    // The tag of the selected piece's cell; -1 when none.
    int getSelectedIndex() const;
    // The tags of the cells of the revealed pieces not yet examined (the last
    // is examined first); while they are examined, those still upgrading,
    // whose merges may chain.
    ge::ValueVector getGeneratedIndexes() const;
    // Pieces merged away since the last generation (they set its odds).
    int getRemovedThisTurn() const { return _removedThisTurn; }
    int getTotalScore() const { return _totalScore; }
    int getBestFruit() const { return _bestFruit; }
    // Restores a saved game (a new game when the map is empty, holds no
    // piece or is damaged; a damaged file is moved aside).
    void loadGame(const ge::ValueMap& map);
    // True when the map can be restored on a board of this size: cells and
    // indexes in range, levels 1 to 11 (1 to 9 or 11 in a bubble).
    bool isRestorable(const ge::ValueMap& map) const;

    // Writes the game file.
    virtual void saveGame();
    // Hooks: the player acted; the board waits for the player again.
    virtual void onPlayerAction() {}
    virtual void onWaitingForPlayer() {}
    // Touches (the board claims a touch by answering true).
    virtual bool onTouchBegan(ge::Touch* touch, ge::Event* event);
    virtual void onTouchMoved(ge::Touch*, ge::Event*) {}
    virtual void onTouchEnded(ge::Touch*, ge::Event*) {}
    virtual void touchEmptyGrid(Grid* grid);
    // The opening position: three pieces of each level 1 to 4, then the
    // first bubbles.
    virtual void newGame();
    // New pieces in bubbles, or the end of the game when no cell is empty.
    virtual void generatePieces();

    // Rules (see the cpp files for each step).
    void checkPiece(Piece* piece);
    // The settled pieces of the reference piece's level (or wildcards) that
    // continue the line through (row, col) both ways; the reference excluded.
    std::vector<Piece*> getLine(int row, int col, int dRow, int dCol) const;
    void removePieces(const std::vector<Piece*>& pieces);
    void upgradePiece(Piece* piece);
    void sitDownPiece(Piece* piece);
    void breakBubbles();
    void addNewPiece(Piece* piece, Grid* grid);
    // The piece stands idle on the cell (the opening position).
    void addIdlePiece(Piece* piece, Grid* grid);
    void clearLevel(int level);
    Grid* getRandomEmptyGrid() const;
    // The highest level below 11 (below 10) of the pieces outside bubbles;
    // 1 when there is none.
    int getMaxLevel() const;
    int getMaxRegularLevel() const;
    void saveScreenshot();

    // Called back by the pieces when their animations end.
    void onPieceBuried(Piece* piece);
    void onPieceShown(Piece* piece);
    void onPieceSatDown(Piece* piece);
    void onPieceMoved(Piece* piece);
    void onPieceUpgraded(Piece* piece);
    void showClearScore(Piece* piece);
    void onPieceCleared(Piece* piece);

protected:
    Board() = default;
    virtual bool init(int rows, int cols, const ge::Size& cellSize, BoardScene* scene);

    void touchPiece(Grid* grid);
    void touchBubble();
    void standUpPiece(Piece* piece);
    void findReachableGrids(Grid* start);
    void movePiece(Piece* piece, Grid* target);
    void addFootprint(Grid* grid, int step);
    // The selected piece, if there is one, sits down and every mark is cleared.
    void putDownSelection();
    // Collects the lines of 3 or more through the piece's cell.
    std::vector<Piece*> collectLines(Piece* piece) const;
    // Restores the pieces of a saved game; false when none was placed.
    bool placeSavedPieces(const ge::ValueVector& levels);
    void resumeSavedState(BoardState saved, const ge::ValueMap& map);
    // The highest level below the limit of the pieces outside bubbles; 1
    // when there is none.
    int highestLevelBelow(int limit) const;
    // The full board at the player's turn: the score notice and the picture.
    void showGameOver();
    void removeListeners();

    BoardScene* _scene = nullptr;  // not owned
    BoardServices* _services = nullptr;  // not owned
    BoardState _state = BoardState::PLAYER_TURN;
    int _rows = 0;
    int _cols = 0;
    ge::Size _cellSize;
    ge::Node* _root = nullptr;
    ge::Node* _cellLayer = nullptr;
    ge::Node* _edgeLayer = nullptr;
    ge::Node* _footprintLayer = nullptr;
    ge::Node* _pieceLayer = nullptr;
    std::vector<Grid*> _grids;  // by tag; children of the cell layer
    int _removedThisTurn = 0;
    Piece* _selected = nullptr;
    ge::Vector<Piece*> _appearing;
    ge::Vector<Piece*> _showing;
    ge::Vector<Piece*> _upgrading;
    ge::Vector<Piece*> _sittingDown;
    ge::Vector<Piece*> _revealed;
    ge::Vector<Piece*> _clearing;
    int _totalScore = 0;
    int _bestFruit = 1;
    int _topRegularLevel = 1;
    std::vector<ge::EventListener*> _listeners;
    // The picture being taken, kept until the renderer has saved it. Shared
    // with the save's call-back, which lets the picture go once it is saved
    // and finds it gone when the board went first.
    std::shared_ptr<ge::RefPtr<ge::RenderTexture>> _screenshot = std::make_shared<ge::RefPtr<ge::RenderTexture>>();
};
