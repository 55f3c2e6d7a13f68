// The game in progress in its file: what is written, what a restored board
// does in each state, damaged files, and games saved at any state played on
// to the same end as games never saved.
#include <map>
#include <optional>

#include "BoardGameDriver.h"
#include "model/GameSave.h"
#include "model/LocalDataPort.h"
#include "model/SaveFiles.h"

namespace board_test {
namespace {

using ge::Value;
using ge::ValueMap;
using ge::ValueVector;

class BoardSaveTest : public BoardTest {
public:
    GameSave* gameSave() const { return context->getGameSave(); }
    std::string gamePath() const { return GameSave::path(); }
    bool fileExists(const std::string& path) const { return std::filesystem::exists(path); }

    // The board through its file and back.
    ValueMap throughTheFile() {
        EXPECT_TRUE(gameSave()->save(board));
        return gameSave()->load();
    }
};

ValueVector values(std::initializer_list<int> list) {
    ValueVector out;
    for (int v : list) out.push_back(Value(v));
    return out;
}

// Each member as the file holds it: null for an empty cell, the level
// negated for a bubble, positive otherwise.
TEST_F(BoardSaveTest, TheFileHoldsTheBoard) {
    boardOf(savedGame({"......", "......", "......", "......", "..c...", "1W.T.."}, BoardState::PLAYER_TURN, -1, {},
                      1234, 7));
    tap(0, 1);
    const ValueMap saved = throughTheFile();
    EXPECT_EQ(saved.at("state").asInt(), 1);
    ASSERT_EQ(saved.at("piece_levels").getType(), Value::Type::VECTOR);
    const ValueVector& levels = saved.at("piece_levels").asValueVector();
    ASSERT_EQ(levels.size(), 36u);
    EXPECT_EQ(levels[0].asInt(), 1);
    EXPECT_EQ(levels[1].asInt(), 11);
    EXPECT_EQ(levels[2].getType(), Value::Type::NONE);
    EXPECT_EQ(levels[3].asInt(), 10);
    EXPECT_EQ(levels[8].asInt(), -3);
    EXPECT_EQ(levels[35].getType(), Value::Type::NONE);
    EXPECT_EQ(saved.at("selected_index").asInt(), 1);
    EXPECT_EQ(saved.at("generated_indexes").asValueVector().size(), 0u);
    EXPECT_EQ(saved.at("total_score").asInt(), 1234);
    EXPECT_EQ(saved.at("best_fruit").asInt(), 7);
    EXPECT_EQ(saved.at("removed_this_turn").asInt(), 0);

    // Pieces coming in are saved as bubbles; the revealed list in order.
    board->setRemovedThisTurn(2);
    tap(1, 2);
    settle();
    board->generatePieces();
    ValueMap appearing = throughTheFile();
    EXPECT_EQ(appearing.at("state").asInt(), static_cast<int>(BoardState::GENERATING));
    int bubbles = 0;
    for (const Value& v : appearing.at("piece_levels").asValueVector()) bubbles += v.asInt() < 0 ? 1 : 0;
    EXPECT_GE(bubbles, 1);
    settle();
    board->breakBubbles();
    const ValueMap breaking = throughTheFile();
    EXPECT_EQ(breaking.at("state").asInt(), static_cast<int>(BoardState::BUBBLES_BREAKING));
    EXPECT_EQ(breaking.at("generated_indexes").asValueVector().size(), static_cast<size_t>(bubbles));

    // A revealed piece that merged is listed while it upgrades.
    boardOf(Rows{"......", "......", "......", "......", "......", "111a.."});
    tap(0, 3);
    for (int i = 0; i < 20 && board->getState() != BoardState::CHECKING_REVEALED; ++i) step(0.25f);
    ASSERT_EQ(pieceAt(0, 3)->getState(), PieceState::UPGRADING);
    const ValueMap upgrading = throughTheFile();
    const ValueVector& listed = upgrading.at("generated_indexes").asValueVector();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].asInt(), 3);
    EXPECT_EQ(upgrading.at("removed_this_turn").asInt(), 3);
}

// The notice and leaving the screen both save.
TEST_F(BoardSaveTest, SavedOnTheNoticeAndWhenLeavingTheScreen) {
    boardOf(Rows{"......", "......", "......", "......", "......", "12...."});
    std::filesystem::remove(gamePath());
    gameSave()->noticeSave();
    ASSERT_TRUE(fileExists(gamePath()));
    EXPECT_EQ(boardText(this->board), boardText(boardOf(gameSave()->load())));

    std::filesystem::remove(gamePath());
    board->getPieceLayer();  // the board in place leaves the screen
    removeBoard();
    ASSERT_TRUE(fileExists(gamePath()));
    EXPECT_EQ(boardText(boardOf(gameSave()->load())),
              (Rows{"......", "......", "......", "......", "......", "12...."}));
}

// What a restored board does, by the state it was saved in.
TEST_F(BoardSaveTest, RestoredByState) {
    const Rows lineOfFour{"......", "......", "......", "......", "......", "1111.."};

    // A selected piece comes back as an idle one; nothing is selected.
    boardOf(savedGame(lineOfFour, BoardState::PLAYER_TURN, 2));
    EXPECT_EQ(board->getSelectedPiece(), nullptr);
    EXPECT_EQ(pieceAt(0, 2)->getState(), PieceState::IDLE);
    EXPECT_EQ(boardText(board), lineOfFour) << "no line is examined at the player's turn";
    EXPECT_EQ(board->getState(), BoardState::PLAYER_TURN);

    // Saved after the move (3) or while walking (2): the moved piece is
    // examined, its merges run, then the bubbles and the generation.
    for (BoardState state : {BoardState::MOVED, BoardState::MOVING}) {
        SCOPED_TRACE(static_cast<int>(state));
        boardOf(savedGame({"......", "......", "......", "......", ".....b", "1111.."}, state, 3));
        settle();
        EXPECT_EQ(boardText(board, false), (Rows{"......", "......", "......", "......", ".....2", "...2.."}));
    }

    // Saved while bubbles broke (4): each listed piece is examined, then the
    // generation follows; an empty list (5) goes to the generation at once.
    boardOf(savedGame({"......", "......", "......", "......", ".....1", "1111.."}, BoardState::BUBBLES_BREAKING, -1,
                      values({11, 3})));
    EXPECT_EQ(board->getState(), BoardState::CHECKING_REVEALED);
    settle();
    EXPECT_EQ(boardText(board, false), (Rows{"......", "......", "......", "......", ".....1", "...2.."}));
    boardOf(savedGame(lineOfFour, BoardState::CHECKING_REVEALED));
    EXPECT_EQ(board->getState(), BoardState::GENERATING);
    settle();
    EXPECT_EQ(boardText(board, false), lineOfFour);

    // The last of the list is examined first, as in play: two revealed
    // pieces that could take the same line.
    boardOf(savedGame({"......", "......", "..1...", "..1...", "..1...", "1111.."}, BoardState::BUBBLES_BREAKING, -1,
                      values({3, 8})));
    settle();
    EXPECT_EQ(boardText(board, false), (Rows{"......", "......", "......", "......", "..2...", "11.1.."}));

    // While revealed pieces were examined (5), the ones still upgrading are
    // listed: their merges chain on.
    boardOf(savedGame(lineOfFour, BoardState::CHECKING_REVEALED, -1, values({3})));
    settle();
    EXPECT_EQ(boardText(board, false), (Rows{"......", "......", "......", "......", "......", "...2.."}));

    // Saved while generating (6) or in any other state: the player's turn.
    for (int state : {6, 0, 9}) {
        ValueMap saved = savedGame({"......", "......", "......", "......", "...ab.", "1111.."});
        saved["state"] = Value(state);
        boardOf(saved);
        EXPECT_EQ(board->getState(), BoardState::PLAYER_TURN) << state;
        EXPECT_TRUE(pieceAt(1, 3)->isBuried());
    }

    // A shorter list of cells leaves the cells past its end empty.
    ValueMap shorter = savedGame(lineOfFour);
    shorter["piece_levels"] = Value(values({1, 2}));
    boardOf(shorter);
    EXPECT_EQ(boardText(board), (Rows{"......", "......", "......", "......", "......", "12...."}));
}

// A full board waits for the touch that clears it; the clearing, saved half
// way, starts again with the pieces left and keeps the score already made.
TEST_F(BoardSaveTest, FullBoardsAndTheClearing) {
    const Rows full{"123412", "341234", "123412", "341234", "123412", "341234"};
    boardOf(savedGame(full));
    EXPECT_EQ(scene.notices, 1);
    EXPECT_EQ(board->getState(), BoardState::PLAYER_TURN);
    touchAt(ge::Vec2(1, 1));
    EXPECT_EQ(board->getState(), BoardState::FINAL_CLEARING);
    const int all = 9 * 4 + 9 * 16 + 9 * 64 + 9 * 256;

    // Ones and twos are gone: 9 x 4 + 9 x 16 scored; the best fruit stays.
    ValueMap halfWay = savedGame({"..34..", "34..34", "..34..", "34..34", "..34..", "34..34"},
                                 BoardState::FINAL_CLEARING, -1, {}, 9 * 4 + 9 * 16, 9);
    scene = RecordingScene();
    boardOf(halfWay);
    EXPECT_EQ(scene.scorings, 1);
    for (int i = 0; i < 100 && scene.scoreBoards == 0; ++i) step(0.5f);
    EXPECT_EQ(scene.scoreBoards, 1);
    EXPECT_EQ(board->getTotalScore(), all);
    EXPECT_EQ(board->getBestFruit(), 9);
}

// A game saved at its end (an empty board) gives a new game from nothing.
TEST_F(BoardSaveTest, AGameSavedAtItsEndStartsANewGame) {
    for (BoardState state : {BoardState::FINAL_CLEARING, BoardState::PLAYER_TURN}) {
        boardOf(savedGame(Rows(6, "......"), state, -1, {}, 98765, 9));
        settle();
        EXPECT_EQ(board->getTotalScore(), 0);
        EXPECT_EQ(board->getBestFruit(), 1);
        EXPECT_EQ(board->getState(), BoardState::PLAYER_TURN);
        EXPECT_EQ(board->getEmptyGridCount(), 21) << "twelve pieces and three bubbles";
        EXPECT_EQ(scene.scorings, 0);
    }
}

// A file that cannot be read or restored gives a new game; it is moved
// aside, and the player record is not touched.
TEST_F(BoardSaveTest, DamagedFilesStartANewGame) {
    user()->setMove(321);
    const ValueMap good = savedGame({"......", "......", "......", "......", "......", "12...."});
    struct Case {
        const char* what;
        std::function<void(ValueMap&)> damage;
    } cases[] = {
        {"a level above 11", [](ValueMap& m) { m["piece_levels"].asValueVector()[5] = Value(12); }},
        {"a level 0", [](ValueMap& m) { m["piece_levels"].asValueVector()[5] = Value(0); }},
        {"a bubble of the top piece", [](ValueMap& m) { m["piece_levels"].asValueVector()[5] = Value(-10); }},
        {"a level with a fraction", [](ValueMap& m) { m["piece_levels"].asValueVector()[5] = Value(2.5); }},
        {"a level as text", [](ValueMap& m) { m["piece_levels"].asValueVector()[5] = Value("2"); }},
        {"37 cells", [](ValueMap& m) { m["piece_levels"].asValueVector().push_back(Value()); }},
        {"cells that are not a list", [](ValueMap& m) { m["piece_levels"] = Value(ValueMap{{"0", Value(1)}}); }},
        {"a selected cell past the board", [](ValueMap& m) { m["selected_index"] = Value(36); }},
        {"a revealed cell past the board", [](ValueMap& m) { m["generated_indexes"] = Value(values({3, -1})); }},
        {"a state that is not a number", [](ValueMap& m) { m["state"] = Value("moving"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueMap damaged = good;
        c.damage(damaged);
        std::filesystem::remove(gamePath() + ".damaged");
        ASSERT_TRUE(LocalDataPort::getInstance()->writeScrambledFile(damaged, gamePath(), SaveFiles::GAME_KEY));
        boardOf(gameSave()->load());
        settle();
        EXPECT_EQ(board->getEmptyGridCount(), 21) << "a new game";
        EXPECT_TRUE(fileExists(gamePath() + ".damaged"));
        EXPECT_EQ(user()->getMove(), 321);
    }

    // Bytes that are no save file at all, and no kept copy to fall back on.
    removeBoard();
    LocalDataPort::getInstance()->removeFile(gamePath());
    std::filesystem::remove(gamePath() + ".damaged");
    folder.write(gamePath().substr(folder.path().size()), "\x01\x02 not a game");
    boardOf(gameSave()->load());
    EXPECT_EQ(board->getEmptyGridCount(), 21);
    EXPECT_EQ(folder.read(gamePath().substr(folder.path().size()) + ".damaged"), "\x01\x02 not a game");
    EXPECT_EQ(user()->getMove(), 321);
    EXPECT_EQ(LocalDataPort::getInstance()->readScrambledFile(
                  ge::FileUtils::getInstance()->getWritablePath() + SaveFiles::USER_FILE, SaveFiles::USER_KEY)
                  .at("user_local")
                  .asValueMap()
                  .at("move")
                  .asString(),
              "321");
}

// A game saved in each state, restored through the file and played on with
// the same touches, ends as the game that was never saved. Every draw gives
// the same number, so that the board's draws cannot depend on the moment
// pieces finish their animations.
TEST_F(BoardSaveTest, GamesSavedInEveryStatePlayOnToTheSameEnd) {
    GameRandom::setSource([] { return 3 << 29; });  // 0.75
    // Short enough that every state is seen between two steps.
    const float kStep = 0.25f;
    struct Snapshot {
        ValueMap saved;
        std::optional<GameDriver> player;
        size_t turnsBefore = 0;  // turns done; the next one was under way
    };
    std::map<BoardState, Snapshot> snapshots;

    // The game never saved, saved in each state as it first comes after two
    // turns; after a merge for the states that follow a move, while a merge
    // may still chain for the examination of revealed pieces. New pieces come
    // in bubbles within one frame, unless nothing else runs, as when a game
    // has just begun: that is when it is saved generating.
    boardOf(ValueMap{});
    GameDriver never(*this, 11);
    never.dt = kStep;
    GameRecord record;
    auto take = [&](BoardState state) {
        Snapshot& s = snapshots[state];
        s.saved = throughTheFile();
        s.player.emplace(never);
        s.turnsBefore = record.turns.size();
    };
    take(BoardState::GENERATING);
    settle(kStep);
    record.turns.push_back("the opening\n" + joined(boardText(board)));
    afterStep = [&] {
        const BoardState state = board->getState();
        if (snapshots.count(state) || (record.turns.size() < 3 && state != BoardState::FINAL_CLEARING)) return;
        if (state == BoardState::PLAYER_TURN && !atRest()) return;
        const bool merged = board->getRemovedThisTurn() > 0;
        if ((state == BoardState::MOVED || state == BoardState::BUBBLES_BREAKING) && !merged) return;
        if (state == BoardState::CHECKING_REVEALED && board->upgrading().empty()) return;
        take(state);
    };
    while (never.playTurn(record) && !HasFailure()) {
    }
    afterStep = nullptr;
    const int score = board->getTotalScore();
    ASSERT_EQ(snapshots.size(), 7u);

    for (auto& [state, snapshot] : snapshots) {
        SCOPED_TRACE("saved in state " + std::to_string(static_cast<int>(state)));
        ASSERT_EQ(snapshot.saved["state"].asInt(), static_cast<int>(state));
        scene = RecordingScene();
        boardOf(snapshot.saved);
        if (state == BoardState::FINAL_CLEARING) {
            for (int i = 0; i < 1000 && scene.scoreBoards == 0; ++i) step(kStep);
            EXPECT_EQ(scene.scoreBoards, 1);
            EXPECT_EQ(board->getTotalScore(), score);
            continue;
        }
        // The turn under way when it was saved ends as it did, and the
        // game goes on as it did.
        settle(kStep);
        ASSERT_LT(snapshot.turnsBefore, record.turns.size());
        const std::string& after = record.turns[snapshot.turnsBefore];
        EXPECT_EQ(joined(boardText(board)), after.substr(after.find('\n') + 1));
        GameRecord restored;
        while (snapshot.player->playTurn(restored) && !HasFailure()) {
        }
        const std::vector<std::string> rest(
            record.turns.begin() + static_cast<std::ptrdiff_t>(snapshot.turnsBefore) + 1, record.turns.end());
        EXPECT_EQ(restored.turns, rest);
        EXPECT_EQ(restored.score, score);
    }
}

}  // namespace
}  // namespace board_test
