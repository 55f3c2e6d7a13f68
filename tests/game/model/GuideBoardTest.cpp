// The tutorial board: the game's own script played step by step with the
// scripted taps, the touch rules of a step, scripts that are refused, and a
// tutorial that is never saved and spends no move.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "common/Localization.h"
#include "model/GameSave.h"
#include "model/GuideBoard.h"
#include "files/FileUtils.h"

namespace {

using board_test::Rows;

// A screen that records the texts the board asks for; a test finishes the
// typing itself (finishText) unless `typeAtOnce` is set.
class GuideRecordingScene : public GuideBoardScene {
public:
    bool hasBanner() const override { return false; }
    void showScoreNotice() override {}
    void startScoring() override {}
    void updateScore() override {}
    void showScoreBoard() override {}
    void showGuideText(const std::string& text, bool isLast) override {
        texts.push_back(text);
        lastFlags.push_back(isLast);
        typing = true;
        board->beginStepText();
        if (typeAtOnce) finishText();
    }
    void skipGuideText() override {
        ++skips;
        if (typing) finishText();
    }
    void finishText() {
        typing = false;
        board->endStepText();
    }

    GuideBoard* board = nullptr;
    bool typeAtOnce = true;
    bool typing = false;
    int skips = 0;
    std::vector<std::string> texts;
    std::vector<bool> lastFlags;
};

class GuideBoardTest : public board_test::BoardTest {
public:
    void SetUp() override {
        BoardTest::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::create_directories(scriptFolder());
        ge::FileUtils* files = ge::FileUtils::getInstance();
        _searchPaths = files->getSearchPaths();
        std::vector<std::string> paths = _searchPaths;
        paths.insert(paths.begin(), scriptFolder() + "/");
        files->setSearchPaths(paths);
        armature::ArmatureDataManager::getInstance()->addArmatureFileInfo(std::string(GE_GAME_RESOURCE_DIR) +
                                                                           "/how_to_play.ExportJson");
    }

    void TearDown() override {
        if (guide) {
            guide->removeFromParentAndCleanup(true);
            guide = nullptr;
        }
        if (ge::FileUtils* files = ge::FileUtils::getInstance()) {
            files->setSearchPaths(_searchPaths);
            files->purgeCachedEntries();
        }
        ge::Localization::destroyInstance();
        BoardTest::TearDown();
    }

    std::string scriptFolder() const { return folder / "script"; }

    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(scriptFolder() + "/" + name) << text;
        ge::FileUtils::getInstance()->purgeCachedEntries();
        ge::Localization::destroyInstance();
    }
    // The game's own script and English string table.
    void useGameScript() {
        for (const char* name : {"guide_config.json", "localizable"}) {
            std::filesystem::copy_file(std::string(GE_GAME_RESOURCE_DIR) + "/" + name, scriptFolder() + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        ge::FileUtils::getInstance()->purgeCachedEntries();
        ge::Localization::destroyInstance();
    }

    // A tutorial board on the screen where the tutorial puts it; null when
    // the script is refused.
    GuideBoard* addGuide() {
        guide = GuideBoard::create(&guideScene);
        if (!guide) return nullptr;
        guideScene.board = guide;
        guide->setServices(GameContext::getBoardServices());
        guide->setPosition(ge::Vec2(511, 802));
        screen->addChild(guide);
        board = nullptr;
        return guide;
    }
    void tapCell(int row, int col) { touchAt(guide->convertToWorldSpace(guide->getGridPosition(row, col))); }
    // Game time passes until the board waits for the step's tap (or takes
    // no part any more); at most 30 s.
    void settleGuide() {
        for (int i = 0; i < 120; ++i) {
            step(0.25f);
            if (!guide->hasActed()) return;
            if (guide->getTextStep() == static_cast<int>(guideScene.texts.size()) - 1 && guideScene.lastFlags.back()) {
                return;
            }
        }
    }
    Rows guideText() const { return board_test::boardText(guide); }

    GuideRecordingScene guideScene;
    GuideBoard* guide = nullptr;

private:
    std::vector<std::string> _searchPaths;
};

TEST_F(GuideBoardTest, TheGameScriptRunsItsStepsWithTheScriptedTapsAndSpendsNoMove) {
    useGameScript();
    ASSERT_NE(addGuide(), nullptr);
    ASSERT_NE(guide->getHand(), nullptr);
    const int moves = user()->getMove();
    guide->newGame();
    settleGuide();

    struct Step {
        int row, col;         // the tap of the step
        Rows after;           // the board once it waits again (bubbles as letters)
        int textStep;         // the step that opens then
    };
    // The cell each step points at.
    const int pointed[3][2] = {{2, 3}, {0, 3}, {4, 0}};
    EXPECT_EQ(guideText(), (Rows{"..b...", "....3.", ".2....", "...1.2", "......", "111..."}));
    EXPECT_EQ(guide->getTextStep(), 0);
    EXPECT_EQ(guideScene.texts.back(), "Tap a little one to pick it up.");
    EXPECT_TRUE(guide->getHand()->isVisible());
    EXPECT_TRUE(guide->getHand()->getPosition().equals(guide->getGridPosition(2, 3)));

    const Step steps[] = {
        // The little one stands up (nothing else changes).
        {2, 3, {"..b...", "....3.", ".2....", "...1.2", "......", "111..."}, 1},
        // It walks to (0, 3): four 1s in a row become a 2; the bubble opens
        // and the script's second step brings two bubbles.
        {0, 3, {"..2...", "a...3.", ".2....", ".....2", ".....c", "...2.."}, 2},
        // A bubble is tapped: both open; no generation step is left.
        {4, 0, {"..2...", "1...3.", ".2....", ".....2", ".....3", "...2.."}, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.textStep);
        tapCell(s.row, s.col);
        EXPECT_FALSE(guide->getHand()->isVisible()) << "the hand hides once the player acted";
        settleGuide();
        EXPECT_EQ(guideText(), s.after);
        EXPECT_EQ(guide->getTextStep(), s.textStep);
        if (s.textStep < 3) {
            EXPECT_TRUE(guide->getHand()->isVisible());
            const int* cell = pointed[s.textStep];
            EXPECT_TRUE(guide->getHand()->getPosition().equals(guide->getGridPosition(cell[0], cell[1])));
        }
    }
    EXPECT_EQ(guideScene.texts.size(), 4u);
    EXPECT_EQ(guideScene.lastFlags, (std::vector<bool>{false, false, false, true}));
    EXPECT_FALSE(guide->getHand()->isVisible()) << "the last step points at nothing";
    EXPECT_EQ(user()->getMove(), moves);

    // The board takes no more part: a tap on a piece changes nothing.
    tapCell(0, 3);
    step(1.0f);
    EXPECT_EQ(board_test::cellChar(guide->getGrid(0, 3)->getPiece()->getLevel()), '2');
    EXPECT_EQ(guide->getGrid(0, 3)->getPiece()->getState(), PieceState::IDLE);
}

TEST_F(GuideBoardTest, AStepTakesOnlyItsOwnCellAndATapWhileTypingShowsTheText) {
    useGameScript();
    guideScene.typeAtOnce = false;
    ASSERT_NE(addGuide(), nullptr);
    guide->newGame();
    settleGuide();
    ASSERT_EQ(guide->getTextStep(), 0);
    ASSERT_TRUE(guideScene.typing);
    EXPECT_FALSE(guide->getHand()->isVisible()) << "no hand while the text is typed";

    // While typing: a tap on the step's own cell shows the text whole and
    // does nothing on the board.
    tapCell(2, 3);
    EXPECT_EQ(guideScene.skips, 1);
    EXPECT_TRUE(guide->isTextShown());
    EXPECT_TRUE(guide->getHand()->isVisible());
    EXPECT_EQ(guide->getGrid(2, 3)->getPiece()->getState(), PieceState::IDLE);

    // Other cells, pieces or not, and points beside the board are ignored.
    for (const ge::Vec2& cell : {ge::Vec2(0, 0), ge::Vec2(3, 1), ge::Vec2(2, 2), ge::Vec2(5, 2)}) {
        tapCell(static_cast<int>(cell.x), static_cast<int>(cell.y));
    }
    touchAt(ge::Vec2(40, 40));
    step(1.0f);
    EXPECT_EQ(guideText(), (Rows{"..b...", "....3.", ".2....", "...1.2", "......", "111..."}));
    EXPECT_EQ(guide->getSelectedPiece(), nullptr);
    EXPECT_EQ(guide->getTextStep(), 0);
    EXPECT_FALSE(guide->hasActed());

    tapCell(2, 3);
    EXPECT_EQ(guide->getSelectedPiece(), guide->getGrid(2, 3)->getPiece());
}

TEST_F(GuideBoardTest, APlayerWithoutMovesCannotPlayTheTutorial) {
    useGameScript();
    ASSERT_NE(addGuide(), nullptr);
    guide->newGame();
    settleGuide();
    ASSERT_TRUE(user()->consumeMove(user()->getMove()));
    tapCell(2, 3);
    step(1.0f);
    EXPECT_EQ(guide->getSelectedPiece(), nullptr);
    EXPECT_EQ(guide->getTextStep(), 0);
}

TEST_F(GuideBoardTest, TheTutorialIsNeverSaved) {
    useGameScript();
    ASSERT_NE(addGuide(), nullptr);
    guide->newGame();
    settleGuide();
    const std::string file = GameSave::path();
    context->getGameSave()->noticeSave();
    guide->removeFromParentAndCleanup(true);
    guide = nullptr;
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(GuideBoardTest, ScriptsThatCannotBePlayedAreRefused) {
    const std::string texts = R"({"guide_des_1": "one", "guide_des_2": "two"})";
    const std::string piece = R"({"level": 1, "r": 0, "c": 0})";
    const std::string steps = R"("touchable": [{"r": 0, "c": 0, "sec": "1"}, {"r": -1, "c": -1, "sec": "2"}])";
    struct Case {
        const char* what;
        std::string script;
        bool accepted;
    };
    const Case cases[] = {
        {"a whole script", "{\"first_fruit\": [" + piece + "], \"next_fruit\": [[" + piece + "]], " + steps + "}", true},
        {"missing lists are empty", "{" + steps + "}", true},
        {"a level-10 piece standing", R"({"first_fruit": [{"level": 10, "r": 5, "c": 5}]})", true},
        {"no file", "", false},
        {"not an object", "[1, 2]", false},
        {"a list that is not one", R"({"first_fruit": {"level": 1, "r": 0, "c": 0}})", false},
        {"a row outside the board", R"({"first_fruit": [{"level": 1, "r": 6, "c": 0}]})", false},
        {"a negative column", R"({"next_fruit": [[{"level": 1, "r": 0, "c": -1}]]})", false},
        {"a cell that is not a number", R"({"first_fruit": [{"level": 1, "r": "a", "c": 0}]})", false},
        {"level 0", R"({"first_fruit": [{"level": 0, "r": 0, "c": 0}]})", false},
        {"level 12", R"({"first_fruit": [{"level": 12, "r": 0, "c": 0}]})", false},
        {"a level-10 bubble", R"({"next_fruit": [[{"level": 10, "r": 0, "c": 0}]]})", false},
        {"two pieces on one cell", "{\"first_fruit\": [" + piece + ", " + piece + "]}", false},
        {"a step outside the board", R"({"touchable": [{"r": 0, "c": 6, "sec": "1"}]})", false},
        {"a step without a cell before the last",
         R"({"touchable": [{"r": -1, "c": -1, "sec": "1"}, {"r": 0, "c": 0, "sec": "2"}]})", false},
        {"a step whose text is missing", R"({"touchable": [{"r": 0, "c": 0, "sec": "3"}]})", false},
        {"a step without text id", R"({"touchable": [{"r": 0, "c": 0}]})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("localizable", texts);
        if (c.script.empty()) {
            std::filesystem::remove(scriptFolder() + "/guide_config.json");
            ge::FileUtils::getInstance()->purgeCachedEntries();
        } else {
            writeFile("guide_config.json", c.script);
        }
        GuideBoard* made = GuideBoard::create(&guideScene);
        EXPECT_EQ(made != nullptr, c.accepted);
    }
}

}  // namespace
