// The tutorial screen: the game's script played with the scripted touches
// to a real game, the skip button, a script that cannot be played, and its
// picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameScreenTest.h"
#include "ReferenceScreenshot.h"
#include "armature/Armature.h"
#include "model/GameContext.h"
#include "model/GuideBoard.h"
#include "model/User.h"
#include "panels/TalkingLabel.h"
#include "files/FileUtils.h"
#include "scenes/GameScene.h"
#include "scenes/GuideGameScene.h"
#include "ui/Button.h"

namespace screens_test {
namespace {

// The centre of a cell of the tutorial's board (750 points square centred
// at (511, 802)).
ge::Vec2 guideCellPoint(int row, int col) { return ge::Vec2(136 + 62.5f + 125 * col, 427 + 62.5f + 125 * row); }
// The same button serves both ways out: a tap during the script skips the tutorial, and after the
// last step it starts the real game.
const ge::Vec2 kSkipButton(511, 163);

class GuideGameSceneTest : public GameScreenTest {
protected:
    // The base set-up comes first because loading sheets needs what it prepares. A fatal failure
    // in it only returns from that function, so it is checked here before going on.
    void SetUp() override {
        GameScreenTest::SetUp();
        if (HasFatalFailure()) return;
        load(kBoardResources);
        load(kGuideGameResources);
        load(kGameResources);
    }
    // The tutorial, reached from a plain screen through the scene change.
    GuideGameScene* showTutorial() {
        // Null when the tutorial has not run with its incoming change ended within two seconds, so
        // callers assert on the result before using it.
        showScreen(BaseScene::create())->goGuideGame();
        return runUntilScreen<GuideGameScene>(2.0f, 0.05f);
    }
    // Frames until the board waits for the tap of step `step` with its text
    // typed out (or, for the last step, until the text is complete).
    bool untilStep(GuideGameScene* tutorial, int step) {
        GuideBoard* board = tutorial->getGuideBoard();
        return runUntil(
            [&] {
                // Without the acted flag the wait could pass on a step whose tap was already made.
                // Step 3 asks for no tap on the board, so the flag is left out there.
                return board->getTextStep() == step && board->isTextShown() &&
                       (!board->hasActed() || step == 3);
            },
            20.0f, 0.1f);
    }
};

TEST_F(GuideGameSceneTest, TheStepsAdvanceWithTheScriptedTouchesToARealGame) {
    // The flag must be set at the start, or finding it cleared at the end would prove nothing.
    ASSERT_TRUE(context->getUser()->isFirstGuide());
    const int moves = context->getUser()->getMove();
    showScreen(BaseScene::create())->goGuideGame();
    // This waits only for the screen to run, not for its change to end as showTutorial() does, so
    // the typing of the first text is not missed.
    ASSERT_TRUE(runUntil([this] { return running<GuideGameScene>() != nullptr; }, 1.0f, 0.05f));
    GuideGameScene* tutorial = running<GuideGameScene>();
    GuideBoard* board = tutorial->getGuideBoard();
    ASSERT_NE(board, nullptr);

    // The first text is being typed: a tap shows it whole and the hand.
    ASSERT_TRUE(runUntil([&] { return tutorial->getTextLabel()->isTalking(); }, 5.0f, 0.05f));
    EXPECT_EQ(board->getTextStep(), 0);
    // Row 2, column 3 is the point (573.5, 739.5). This tap only completes the text: the step
    // stays 0, and the loop below taps the same cell again to act.
    tap(guideCellPoint(2, 3));
    EXPECT_FALSE(tutorial->getTextLabel()->isTalking());
    EXPECT_EQ(tutorial->getTextLabel()->getString(), "Tap a little one to pick it up.");
    EXPECT_TRUE(board->getHand()->isVisible());

    const struct {
        int row, col;
    } taps[] = {{2, 3}, {0, 3}, {4, 0}};
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(untilStep(tutorial, step));
        tap(guideCellPoint(taps[step].row, taps[step].col));
        EXPECT_TRUE(board->hasActed());
    }
    ASSERT_TRUE(untilStep(tutorial, 3));
    EXPECT_EQ(tutorial->getTextLabel()->getString(),
              "New bubbles come after every turn. Keep the board from filling up! Tap Start to play.");
    EXPECT_FALSE(board->getHand()->isVisible());
    // An empty cell holds a value of type NONE. Ten pieces came (7 + 1 + 2) and four became one,
    // so 10 - 3 = 7 remain.
    int pieces = 0;
    for (const ge::Value& cell : board->getPieceLevels()) pieces += cell.getType() != ge::Value::Type::NONE;
    EXPECT_EQ(pieces, 7) << "seven, one and two came; four little ones merged into one";
    EXPECT_EQ(context->getUser()->getMove(), moves) << "the tutorial costs no move";
    // The start button pulses.
    EXPECT_TRUE(runUntil([&] { return tutorial->getSkipButton()->getScale() > 1.05f; }, 2.5f, 0.05f));

    tap(kSkipButton);
    EXPECT_FALSE(context->getUser()->isFirstGuide());
    GameScene* game = runUntilScreen<GameScene>(2.0f);
    ASSERT_NE(game, nullptr);
    // runUntilScreen() matches by dynamic_cast, which a screen derived from GameScene would pass
    // too; this rules out the tutorial itself.
    EXPECT_EQ(dynamic_cast<GuideGameScene*>(game), nullptr);
}

TEST_F(GuideGameSceneTest, SkipLeavesAtOnceAndClearsTheFirstGuideSettingOnlyWhenSet) {
    // The second pass starts with the flag already false and checks that skipping leaves it so.
    for (bool firstGuide : {true, false}) {
        SCOPED_TRACE(firstGuide);
        context->getUser()->setFirstGuide(firstGuide);
        GuideGameScene* tutorial = showTutorial();
        ASSERT_NE(tutorial, nullptr);
        tap(kSkipButton);
        EXPECT_EQ(sounds.count("button_0.mp3"), 1);
        EXPECT_FALSE(context->getUser()->isFirstGuide());
        ASSERT_NE(runUntilScreen<GameScene>(2.0f), nullptr);
        EXPECT_EQ(running<GuideGameScene>(), nullptr);
        // The sound record runs on across passes; uncleared, the second pass would count two
        // clicks.
        sounds.effects.clear();
    }
}

TEST_F(GuideGameSceneTest, AScriptThatCannotBePlayedGoesOnToARealGame) {
    const std::string folder = this->folder / "bundle";
    std::filesystem::create_directories(folder);
    // The board is six cells a side (750 / 125), so row 9 lies outside it. The temporary stream
    // closes at the end of the statement, so the file is complete before the screen reads it.
    std::ofstream(folder + "/guide_config.json") << R"({"first_fruit": [{"level": 1, "r": 9, "c": 0}]})";
    ge::FileUtils* files = ge::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // Put first so that this script is found ahead of the game's own file of the same name.
    paths.insert(paths.begin(), folder + "/");
    files->setSearchPaths(paths);

    showScreen(BaseScene::create())->goGuideGame();
    ASSERT_TRUE(runUntil([this] { return running<GuideGameScene>() != nullptr; }, 1.0f, 0.05f));
    // A script that cannot be played shows as a null board; the screen itself still runs and then
    // leaves without a tap.
    EXPECT_EQ(running<GuideGameScene>()->getGuideBoard(), nullptr);
    GameScene* game = runUntilScreen<GameScene>(4.0f);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(dynamic_cast<GuideGameScene*>(game), nullptr);
    EXPECT_FALSE(context->getUser()->isFirstGuide());
}

TEST_F(GuideGameSceneTest, ThePictureOfTheFirstStep) {
    GuideGameScene* tutorial = showTutorial();
    ASSERT_NE(tutorial, nullptr);
    // Waiting for the whole text keeps the picture from depending on how far the typing has come.
    ASSERT_TRUE(untilStep(tutorial, 0));
    run(0.5f, 0.25f);
    EXPECT_TRUE(game_test::matchesReference("tutorial_first_step", screenshot(), kWidth, kHeight));
}

}  // namespace
}  // namespace screens_test
