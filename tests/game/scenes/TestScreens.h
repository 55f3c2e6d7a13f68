#pragma once
// Screens for the scene tests: a screen whose content is one colour and that
// counts its finished transitions, and one class per kind of target screen,
// registered with BaseScene for the go-to operations.
#include <string>

#include "scene/Layer.h"
#include "scene/LayerColor.h"
#include "scenes/BaseScene.h"

namespace scene_test {

class ColourScreen : public BaseScene {
public:
    static ColourScreen* create(const ge::Color4B& colour = ge::Color4B(200, 40, 40, 255)) {
        auto* screen = new ColourScreen();
        if (!screen->init()) {
            delete screen;
            return nullptr;
        }
        screen->autorelease();
        screen->getContentLayer()->addChild(ge::LayerColor::create(colour));
        return screen;
    }
    void onTransitionFinished() override { ++finished; }
    int finished = 0;
};

// One class per kind; each a colour screen.
template <int Kind>
class KindScreen : public ColourScreen {
public:
    static KindScreen* create() {
        auto* screen = new KindScreen();
        if (!screen->init()) {
            delete screen;
            return nullptr;
        }
        screen->autorelease();
        return screen;
    }
};
using MenuScreen = KindScreen<0>;
using ArenaScreen = KindScreen<1>;
using CreditScreen = KindScreen<2>;
using GuideScreen = KindScreen<3>;
using LoadingScreen = KindScreen<4>;
using GameScreenLike = KindScreen<5>;
// The tutorial game is a game screen.
class GuideGameScreen : public GameScreenLike {
public:
    static GuideGameScreen* create() {
        auto* screen = new GuideGameScreen();
        if (!screen->init()) {
            delete screen;
            return nullptr;
        }
        screen->autorelease();
        return screen;
    }
};

inline void registerScreens() {
    BaseScene::setScreen<MenuScreen>(GameScreen::MENU);
    BaseScene::setScreen<ArenaScreen>(GameScreen::ARENA);
    BaseScene::setScreen<CreditScreen>(GameScreen::CREDIT);
    BaseScene::setScreen<GuideScreen>(GameScreen::GUIDE);
    BaseScene::setScreen<GameScreenLike>(GameScreen::GAME);
    BaseScene::setScreen<GuideGameScreen>(GameScreen::GUIDE_GAME);
}

// The kind of a screen, by name.
inline std::string kindOf(const ge::Scene* scene) {
    if (dynamic_cast<const GuideGameScreen*>(scene)) return "guide game";
    if (dynamic_cast<const GameScreenLike*>(scene)) return "game";
    if (dynamic_cast<const MenuScreen*>(scene)) return "menu";
    if (dynamic_cast<const ArenaScreen*>(scene)) return "arena";
    if (dynamic_cast<const CreditScreen*>(scene)) return "credits";
    if (dynamic_cast<const GuideScreen*>(scene)) return "guide";
    if (dynamic_cast<const LoadingScreen*>(scene)) return "loading";
    return scene ? "other" : "none";
}

}  // namespace scene_test
