#include "scenes/ScreenChange.h"

#include <limits>
#include <new>
#include <utility>

#include "actions/CallFunc.h"
#include "base/FreeMemory.h"
#include "base/Log.h"
#include "base/Services.h"
#include "common/ScreenPictures.h"
#include "model/GameContext.h"
#include "renderer/TextureCache.h"
#include "scene/Layer.h"
#include "scenes/Signal.h"
#include "sprites/RenderTexture.h"
#include "sprites/Sprite.h"
#include "ui/Autoreleased.h"

ScreenChange* ScreenChange::create(BaseScene* leaving, ge::RenderTexture* snapshot, Way coming,
                                   std::vector<Way> back) {
    auto* change = new (std::nothrow) ScreenChange();
    if (change) {
        change->_coming = std::move(coming);
        change->_back = std::move(back);
    }
    return ge::ui::autoreleasedOrNull(change, change && change->initChange(leaving, snapshot));
}

bool ScreenChange::initChange(BaseScene* leaving, ge::RenderTexture* snapshot) {
    if (!BaseScene::init()) return false;
    _changingScene = true;
    _leaving = leaving;
    _snapshot = snapshot;
    // The old screen as a tearing picture under the snow.
    if (Signal* signal = snapshot && snapshot->getSprite() ? Signal::create(snapshot->getSprite()) : nullptr) {
        const ge::Size& size = getContentSize();
        signal->setPosition(ge::Vec2(size.width * 0.5f, size.height * 0.5f));
        _topLayer->addChild(signal, 1);
    }
    playOutgoingStatic([this] { present(); });
    return true;
}

void ScreenChange::onEnter() {
    BaseScene::onEnter();
    scheduleUpdate();
}

void ScreenChange::update(float /*dt*/) {
    if (!_left) {
        leave();
    } else if (ScreenPictures* pictures = GameContext::currentScreenPictures()) {
        pictures->load(LOAD_SLICE);
    }
}

void ScreenChange::leave() {
    if (_left) return;
    _left = true;
    // Its nodes go with it, and so the last references to what only it drew.
    _leaving.reset();
    if (ScreenPictures* pictures = GameContext::currentScreenPictures()) pictures->show(_coming.pictures);
    // What they held goes back to the system before the coming screen's
    // pictures are decoded and uploaded (the allocator keeps large freed
    // blocks otherwise).
    ge::returnFreeMemoryToSystem();
}

void ScreenChange::present() {
    // A static shorter than a frame may end before this scene has entered
    // (and its first frame, which draws the snapshot, has been drawn): the
    // coming screen follows once it has.
    if (!isRunning()) {
        runAction(ge::CallFunc::create([this] { present(); }));
        return;
    }
    leave();
    BaseScene* next = make(_coming, false);
    std::string failed = "the " + _coming.name + " screen";
    for (const Way& way : _back) {
        if (next) break;
        next = make(way, true);
        if (next) {
            ge::log("BaseScene: %s cannot be made; back to the %s screen", failed.c_str(), way.name.c_str());
        } else {
            failed += ", nor the " + way.name + " screen,";
        }
    }
    if (!next) {
        ge::log("BaseScene: %s cannot be made, and there is no screen to go back to", failed.c_str());
        return;
    }
    next->retain();  // presentScene's to release
    presentScene(next);
}

BaseScene* ScreenChange::make(const Way& way, bool show) {
    if (ScreenPictures* pictures = GameContext::currentScreenPictures()) {
        if (show) pictures->show(way.pictures);
        pictures->load(std::numeric_limits<double>::infinity());
        if (ge::TextureCache* cache = ge::Services::getInstance()->getTextureCache()) cache->endPreloading();
    }
    return way.make ? way.make() : nullptr;
}
