#include "scenes/GameScreens.h"

#include "scenes/BaseScene.h"
#include "scenes/GameScene.h"
#include "scenes/GuideGameScene.h"
#include "scenes/GuideScene.h"

void registerGameScreens() {
    BaseScene::setScreen<GameScene>(GameScreen::GAME);
    BaseScene::setScreen<GuideGameScene>(GameScreen::GUIDE_GAME);
    BaseScene::setScreen<GuideScene>(GameScreen::GUIDE);
}
