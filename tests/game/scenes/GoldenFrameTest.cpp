// Golden frames: the menu, the arena and the game screen drawn at the design
// size (1022 x 1363) from the game's own sheets and pictures look, to the
// measure of what the eye sees (ReferenceScreenshot.h), as the same frames
// drawn from the 8-bit pictures the art tool made: at 45 dB or more, flat
// areas as flat. A 16-bit form of a sheet (its dither on the grass and sand
// cells, its bands in a sky, its 16 levels of a glow) measures below.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ArenaTestSupport.h"
#include "GameScreenTest.h"
#include "ReferenceScreenshot.h"
#include "TestScreens.h"
#include "model/GameSave.h"
#include "model/LocalDataPort.h"
#include "model/SaveFiles.h"
#include "scenes/ArenaScene.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"

namespace screens_test {
namespace {

constexpr int kDesignPixelsWide = 1022, kDesignPixelsHigh = 1363;

class GoldenFrameTest : public GameScreenTest {
protected:
    GoldenFrameTest() : GameScreenTest(kDesignPixelsWide, kDesignPixelsHigh) {}

    ::testing::AssertionResult looksAsDrawn(const char* name) {
        return game_test::matchesGolden(name, screenshot(), surfaceWidth(), surfaceHeight());
    }
};

TEST_F(GoldenFrameTest, TheMenu) {
    load(kMenuResources);
    BaseScene::setScreen<scene_test::ArenaScreen>(GameScreen::ARENA);
    showScreen(MenuScene::create());
    run(1.0f, 0.25f);
    EXPECT_TRUE(looksAsDrawn("golden_menu"));
}

TEST_F(GoldenFrameTest, TheGameScreenWithEmptyCells) {
    load(kBoardResources);
    load(kGameResources);
    BaseScene::setScreen<scene_test::ArenaScreen>(GameScreen::ARENA);
    // Pieces of levels 1 to 5 where no two neighbours match, a third of the
    // cells empty: grass and sand show between them.
    ge::ValueVector levels(36);
    for (int tag = 0; tag < 36; ++tag)
        if (tag % 3 != 1) levels[size_t(tag)] = ge::Value((2 * (tag / 6) + tag % 6) % 5 + 1);
    const ge::ValueMap game{{"state", ge::Value(1)},           {"piece_levels", ge::Value(levels)},
                            {"selected_index", ge::Value(-1)}, {"generated_indexes", ge::Value(ge::ValueVector())},
                            {"total_score", ge::Value(0)},     {"best_fruit", ge::Value(1)}};
    ASSERT_TRUE(LocalDataPort::getInstance()->writeScrambledFile(game, GameSave::path(), SaveFiles::GAME_KEY));
    showScreen(GameScene::create());
    run(1.0f, 0.25f);
    EXPECT_TRUE(looksAsDrawn("golden_game"));
}

class GoldenArenaTest : public game_test::ArenaTest {
protected:
    GoldenArenaTest() : ArenaTest(kDesignPixelsWide, kDesignPixelsHigh) {}
};

TEST_F(GoldenArenaTest, TheArena) {
    scene_test::registerScreens();
    BaseScene::setScreen<ArenaScene>(GameScreen::ARENA);
    runScreen(ArenaScene::create());
    run(0.5f, 0.1f);
    EXPECT_TRUE(game_test::matchesGolden("golden_arena", screenshot(), surfaceWidth(), surfaceHeight()));
}

}  // namespace
}  // namespace screens_test
