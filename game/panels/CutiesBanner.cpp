/*
 * Fills the base panel with a one-column table that has a row per character. init reads the best
 * level, sets the title and hands the table its callbacks; the table then asks createCell for its
 * rows. createCell chooses between animation and silhouette with isUnlocked and takes the number
 * of frames from frameCount. The best level is not read again, so a later change shows only in a
 * newly created panel.
 */
#include "panels/CutiesBanner.h"

#include <algorithm>

#include "sprites/Animate.h"
#include "actions/DelayTime.h"
#include "actions/Repeat.h"
#include "actions/Sequence.h"
#include "base/StringUtils.h"
#include "common/FrameNodes.h"
#include "common/Localization.h"
#include "common/ScreenPictures.h"
#include "model/GameContext.h"
#include "model/GameRandom.h"
#include "model/User.h"
#include "panels/ArenaNodes.h"
#include "sprites/Animation.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
#include "ui/Scale9Sprite.h"
#include "ui/ZVKTableCell.h"
#include "ui/ZVKTableView.h"

namespace {

// Entry n - 1 belongs to cutie n. A count has to match the numbered frames in the sheets, as
// createCell builds the frame names from it.
const int kFrameCounts[CutiesBanner::CUTIE_COUNT] = {8, 6, 8, 6, 6, 6, 7, 6, 6, 7, 7};

}  // namespace

const std::vector<std::string>& CutiesBanner::pictures() {
    static const std::vector<std::string> names = joinPictures({BaseBanner::pictures(), {"cuties_banner.plist"}});
    return names;
}

CutiesBanner* CutiesBanner::create() {
    auto* banner = new CutiesBanner();
    if (!banner->init()) {
        // Not yet autoreleased at this point, so a failed panel is deleted directly.
        delete banner;
        return nullptr;
    }
    banner->autorelease();
    return banner;
}

// A best level of 2 is raised to 4 and opens 1 to 4 and 11; a best level of 7 opens 1 to 7 and 11.
bool CutiesBanner::isUnlocked(int n, int bestFruit) { return n == CUTIE_COUNT || n <= std::max(bestFruit, 4); }

// Numbers outside 1 to 11 give 0, which keeps the table lookup within its bounds.
int CutiesBanner::frameCount(int n) { return n >= 1 && n <= CUTIE_COUNT ? kFrameCounts[n - 1] : 0; }

bool CutiesBanner::init() {
    if (!BaseBanner::init()) return false;
    GameContext* context = GameContext::getInstance();
    // Set before the table gets its sources, because createCell depends on it. Without a user the
    // 1 still leaves the first four open.
    _bestFruit = context && context->getUser() ? context->getUser()->getBestFruit() : 1;
    if (_title) _title->setString(ge::Localization::getInstance()->getString("banner_title_cuties"));
    if (ge::ui::Scale9Sprite* background = placeChild(_panel, frameScale9("cuties_banner_0.png"), 360, 606)) {
        background->setContentSize(ge::Size(672, 1092));
    }
    _table = ge::ui::ZVKTableView::create();
    if (!_table) return false;
    _table->setDirection(ge::ui::ZVKScrollView::VERTICAL);
    _table->setContentSize(ge::Size(640, 1040));
    _table->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    _table->setPosition(ge::Vec2(360, 606));
    // The callbacks capture this; the table is a child of the panel's inner node and is meant to
    // live no longer than the panel.
    _table->setDataSource([this](ge::ui::ZVKTableView* table) { return getRowCount(table); },
                          [this](ge::ui::ZVKTableView* table) { return getColumnCount(table); },
                          [this](ge::ui::ZVKTableView* table, ge::ui::ZVKTableCell* reusable, int row, int column) {
                              return createCell(table, reusable, row, column);
                          });
    _table->reloadData();
    _panel->addChild(_table);
    return true;
}

int CutiesBanner::getRowCount(ge::ui::ZVKTableView*) const { return CUTIE_COUNT; }

int CutiesBanner::getColumnCount(ge::ui::ZVKTableView*) const { return 1; }

// The reusable cell is ignored and a new one is built on each call, so no picture or running
// action carries over from another row.
ge::ui::ZVKTableCell* CutiesBanner::createCell(ge::ui::ZVKTableView*, ge::ui::ZVKTableCell*, int row, int) {
    const int n = row + 1;
    ge::ui::ZVKTableCell* cell =
        ge::ui::ZVKTableCell::create("", ge::Size(640, 240), ge::Size(0, 10), ge::Size(0, 10));
    if (!cell) return nullptr;
    if (ge::ui::Scale9Sprite* back = placeChild(cell, frameScale9("cuties_banner_1.png"), 320, 120)) {
        back->setContentSize(ge::Size(615, 240));
    }
    placeChild(cell, frameSprite("cuties_banner_2.png"), 138, 120);

    ge::Sprite* picture = nullptr;
    if (isUnlocked(n, _bestFruit)) {
        std::vector<std::string> names;
        // For cutie 3 the names run from p_3_sellcute_0001.png to p_3_sellcute_0008.png.
        for (int i = 1; i <= frameCount(n); ++i) names.push_back(ge::StringUtils::format("p_%d_sellcute_%04d.png", n, i));
        ge::Animation* animation = animationOfFrames(names, 0.1f);
        // An animation without frames has no first picture to start from; the row then falls
        // through to the silhouette.
        if (!animation->getFrames().empty()) {
            picture = ge::Sprite::createWithSpriteFrame(animation->getFrames().front()->getSpriteFrame());
            // Drawn once per cell: rows get different pauses and do not move in step, while one
            // row repeats with the same pause.
            const float wait = 3 + 3 * GameRandom::unit();
            picture->runAction(ge::RepeatForever::create(
                ge::Sequence::create(ge::DelayTime::create(wait), ge::Animate::create(animation))));
        }
    }
    // Not reached yet, or without any frame of its animation: the silhouette.
    if (!picture) picture = frameSprite(ge::StringUtils::format("p_%d_silhouette.png", n));
    // The picture can still be null when the silhouette's frame is missing too, so it is scaled
    // only after it was placed.
    if (placeChild(cell, picture, 138, 122)) picture->setScale(1.25f);

    ge::Localization* texts = ge::Localization::getInstance();
    if (ge::Label* name = placeChild(cell, localizedLabel(texts->getString(ge::StringUtils::format("cuties_%d_name", n)), 70), 433, 165)) {
        // The name is shrunk to the same 350 that the description's box below has as its width.
        name->setScale(fitScale(name, 350));
    }
    placeChild(cell,
               localizedLabel(texts->getString(ge::StringUtils::format("cuties_%d_des", n)), 40, ge::Size(350, 100),
                              ge::TextHAlignment::CENTER, ge::TextVAlignment::CENTER),
               433, 80);
    return cell;
}
