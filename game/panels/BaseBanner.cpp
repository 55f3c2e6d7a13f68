/*
 * Builds the common frame of the panels and moves it in and out of view. init leaves the node just
 * beyond the right edge of the window; show pushes the scene's mask and slides the node to the
 * right edge of the visible area, and hide pops the mask and removes the node. The shape of the
 * visible area picks the width and the place of the close button. A subclass runs this init first,
 * because it creates the inner node and the title that the subclass fills.
 */
#include "panels/BaseBanner.h"

#include <cstdlib>

#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/MoveBy.h"
#include "actions/Sequence.h"
#include "director/Director.h"
#include "base/Log.h"
#include "common/FrameNodes.h"
#include "common/GameSound.h"
#include "common/Localization.h"
#include "common/SceneNodes.h"
#include "scenes/BaseScene.h"
#include "text/Label.h"
#include "ui/Button.h"
#include "ui/Scale9Sprite.h"

// A percent of "90" turns 35 into 31, from 31.5. Text that does not start with a number reads as 0
// and gives size 0.
int scaledFontSize(int size) {
    const std::string percent = ge::Localization::getInstance()->getString("font_size_diff");
    return static_cast<int>(size * (std::atoi(percent.c_str()) / 100.0));
}

AspectClass visibleAspectClass() {
    const ge::Size visible = ge::Director::getInstance()->getVisibleSize();
    // Guards the division below while there is no visible area yet.
    if (visible.width <= 0) return AspectClass::DEFAULT;
    const double r = static_cast<double>(visible.height) / static_cast<double>(visible.width);
    // 640 x 960 has the ratio 1.5 and is narrow; 640 x 1136 has 1.775 and is tall. Ratios from 1.6
    // to 1.7 fall between the two and take the default, as do those up to 1.4.
    if (r > 1.4 && r < 1.6) return AspectClass::NARROW;
    if (r > 1.7) return AspectClass::TALL;
    return AspectClass::DEFAULT;
}

float BaseBanner::widthFor(AspectClass shape) {
    switch (shape) {
        case AspectClass::NARROW: return 820;
        case AspectClass::TALL: return 720;
        default: return 890;
    }
}

ge::Vec2 BaseBanner::closeButtonPositionFor(AspectClass shape) {
    switch (shape) {
        case AspectClass::NARROW: return ge::Vec2(-15, 1227);
        case AspectClass::TALL: return ge::Vec2(67, 1242);
        default: return ge::Vec2(-67, 1217);
    }
}

const std::vector<std::string>& BaseBanner::pictures() {
    static const std::vector<std::string> names = {"setting_banner.plist", "buttons_2.plist"};
    return names;
}

BaseBanner::~BaseBanner() = default;

bool BaseBanner::init() {
    if (!Node::init()) return false;
    const AspectClass shape = visibleAspectClass();
    const float width = widthFor(shape);

    if (ge::ui::Scale9Sprite* background = frameScale9("setting_bg_0.png")) {
        // Wider than any result of widthFor: the surplus lies beyond the right edge and covers the
        // gap when the back easing of show swings the panel too far left.
        background->setContentSize(ge::Size(1000, HEIGHT));
        background->setAnchorPoint(ge::Vec2(0, 0));
        addChild(background);
    }

    _panel = ge::Node::create();
    _panel->setContentSize(ge::Size(720, HEIGHT));
    _panel->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    _panel->setPosition(width / 2 - 10, HEIGHT / 2);
    addChild(_panel);

    const std::string font = ge::Localization::getInstance()->getString("font_name");
    _title = ge::Label::createWithTTF("", font, static_cast<float>(scaledFontSize(100)));
    if (_title) {
        _title->setColor(ge::Color3B(151, 102, 65));
        _title->enableShadow(ge::Color4B(247, 240, 219, 255), ge::Size(4, -4), 0);
        _title->setPosition(360, 1233);
        _panel->addChild(_title);
    } else {
        ge::log("BaseBanner: no font \"%s\"; the panel has no title", font.c_str());
    }

    setContentSize(ge::Size(width, HEIGHT));
    // The left edge sits on the right edge of the window, so nothing shows until show moves it.
    setPosition(ge::Director::getInstance()->getWinSize().width, 0);

    if (ge::ui::Button* close = frameButton("btn_close_0.png", "btn_close_1.png")) {
        close->setPosition(closeButtonPositionFor(shape));
        close->addTouchEventListener(
            [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onCloseButton(sender, type); });
        // The largest z-order keeps the button above content that subclasses add to the inner node
        // later.
        _panel->addChild(close, 2147483647, CLOSE_BUTTON_TAG);
    }
    return true;
}

void BaseBanner::onExit() {
    _listeners.removeAll();
    Node::onExit();
}

void BaseBanner::show() {
    ge::Director* director = ge::Director::getInstance();
    if (auto* scene = dynamic_cast<BaseScene*>(director->getRunningScene())) scene->pushBannerMask(-1);
    const float window = director->getWinSize().width;
    // Puts the panel's right edge on that of a centred visible area. With a window of 1000, a
    // visible width of 800 and a panel of 720, x is 1000 - 100 - 720 = 180.
    const float x = window - (window - director->getVisibleSize().width) / 2 - _contentSize.width;
    runAction(ge::EaseBackOut::create(ge::MoveTo::create(0.3f, ge::Vec2(x, 0))));
    playGameEffect("banner.mp3");
}

void BaseBanner::hide(bool animated) {
    ge::Director* director = ge::Director::getInstance();
    // Counterpart of the push in show; a running scene of another type has no mask to pop.
    if (auto* scene = dynamic_cast<BaseScene*>(director->getRunningScene())) scene->popBannerMask();
    if (animated) {
        const float window = director->getWinSize().width;
        // The node leaves its parent only after the slide, so it must not be used once the
        // sequence has ended.
        runAction(ge::Sequence::create(ge::EaseBackIn::create(ge::MoveTo::create(0.3f, ge::Vec2(window, 0))),
                                       ge::RemoveSelf::create(true)));
    } else {
        removeFromParentAndCleanup(true);
    }
}

void BaseBanner::onCloseButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
    if (buttonTouchEnded(type)) {
        if (senderTag(sender) == CLOSE_BUTTON_TAG) hide(true);
    }
}
