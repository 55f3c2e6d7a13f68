/*
 * Binds the ids in GameScreen to scene classes and those in GamePanel to functions that make a
 * panel on request, so one screen can open another by id without including its header.
 */
#include "scenes/GameScreens.h"

#include "panels/CutiesBanner.h"
#include "panels/SettingBanner.h"
#include "scenes/ArenaScene.h"
#include "scenes/BaseScene.h"
#include "scenes/CreditScene.h"
#include "scenes/GameScene.h"
#include "scenes/GuideGameScene.h"
#include "scenes/GuideScene.h"
#include "scenes/MenuScene.h"

void registerGameScreens() {
    BaseScene::setScreen<MenuScene>(GameScreen::MENU);
    BaseScene::setScreen<GameScene>(GameScreen::GAME);
    BaseScene::setScreen<GuideGameScene>(GameScreen::GUIDE_GAME);
    BaseScene::setScreen<GuideScene>(GameScreen::GUIDE);
    BaseScene::setScreen<CreditScene>(GameScreen::CREDIT);
    BaseScene::setScreen<ArenaScene>(GameScreen::ARENA);
    // The cast gives the lambda the return type BaseBanner*, not SettingBanner*.
    BaseScene::setPanel(GamePanel::SETTINGS, [] { return static_cast<BaseBanner*>(SettingBanner::create()); });
    BaseScene::setPanel(GamePanel::CUTIES, [] { return static_cast<BaseBanner*>(CutiesBanner::create()); });
}
