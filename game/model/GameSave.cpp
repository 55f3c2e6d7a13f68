/*
 * Turns a board's state into a value map and back into a file, leaving scrambling, kept copies and
 * replacement to LocalDataPort. Loading hands the map to the caller as read, without checking its
 * members.
 */
#include "model/GameSave.h"

#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/Log.h"
#include "model/Board.h"
#include "model/LocalDataPort.h"
#include "model/SaveFiles.h"
#include "files/FileUtils.h"

using ge::Value;

std::string GameSave::path() {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    // Without a file layer the path is the bare file name.
    return (files ? files->getWritablePath() : std::string()) + SaveFiles::GAME_FILE;
}

ge::ValueMap GameSave::load() {
    LocalDataPort::ReadResult result = LocalDataPort::ReadResult::MISSING;
    ge::ValueMap map = LocalDataPort::getInstance()->readScrambledFile(path(), SaveFiles::GAME_KEY, &result);
    // Moving the file now keeps the next save from writing over it. A RECOVERED file stays where
    // it is.
    if (result == LocalDataPort::ReadResult::DAMAGED) setAsideDamaged();
    return map;
}

bool GameSave::save(const Board* board) {
    // The board is read at once, so it must not be null.
    const ge::ValueMap map{
        {"state", Value(static_cast<int>(board->getState()))},
        {"piece_levels", Value(board->getPieceLevels())},
        {"selected_index", Value(board->getSelectedIndex())},
        {"generated_indexes", Value(board->getGeneratedIndexes())},
        {"total_score", Value(board->getTotalScore())},
        {"best_fruit", Value(board->getBestFruit())},
        {"removed_this_turn", Value(board->getRemovedThisTurn())},
    };
    return LocalDataPort::getInstance()->writeScrambledFile(map, path(), SaveFiles::GAME_KEY);
}

void GameSave::noticeSave() {
    ge::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_NOTICE_SAVE_GAME);
}

void GameSave::setAsideDamaged() {
    ge::log("GameSave: the saved game cannot be restored; a new game starts");
    LocalDataPort::getInstance()->moveAside(path());
}
