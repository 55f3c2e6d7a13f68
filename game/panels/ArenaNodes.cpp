/*
 * Makes the small parts that the arena's panels are assembled from; the functions keep no state
 * between calls. Labels and buttons that cannot be made come back as null, and pairRow and
 * fitScale accept null, so a missing font or picture leaves a gap in a panel instead of stopping
 * its construction.
 */
#include "panels/ArenaNodes.h"

#include <algorithm>

#include "director/Director.h"
#include "base/Log.h"
#include "common/FrameNodes.h"
#include "common/Localization.h"
#include "panels/BaseBanner.h"
#include "scenes/BaseScene.h"
#include "sprites/Animation.h"
#include "sprites/SpriteFrameCache.h"
#include "text/Label.h"
#include "ui/Button.h"

const ge::Color3B kArenaTextColor(151, 102, 65);

namespace {

// Measures the width as drawn in the parent, so a scale must be set before the node goes into a
// row.
float scaledWidth(const ge::Node* node) { return node ? node->getContentSize().width * node->getScaleX() : 0.0f; }

}  // namespace

ge::Label* localizedLabel(const std::string& text, int size) {
    return localizedLabel(text, size, ge::Size::ZERO, ge::TextHAlignment::LEFT, ge::TextVAlignment::TOP);
}

ge::Label* localizedLabel(const std::string& text, int size, const ge::Size& dimensions, ge::TextHAlignment hAlignment,
                          ge::TextVAlignment vAlignment) {
    const std::string font = ge::Localization::getInstance()->getString("font_name");
    ge::Label* label = ge::Label::createWithTTF(text, font, static_cast<float>(scaledFontSize(size)), dimensions,
                                                hAlignment, vAlignment);
    if (!label) {
        ge::log("No font \"%s\" for the text \"%s\"", font.c_str(), text.c_str());
        return nullptr;
    }
    label->setColor(kArenaTextColor);
    return label;
}

ge::Label* numberLabel(const std::string& text, float size) {
    ge::Label* label = ge::Label::createWithTTF(text, "erasbd.ttf", size);
    if (!label) ge::log("No font \"erasbd.ttf\" for the number \"%s\"", text.c_str());
    return label;
}

ge::Label* nameLabel(const std::string& text) {
    return ge::Label::createWithSystemFont(text, "AppleSDGothicNeo-SemiBold", 40);
}

// Each child is placed by its centre, which presumes centred anchors. A first node 100 wide at
// scale 0.5, a gap of 10 and a second node 30 wide give centres at 25 and 75 and a row 90 wide.
ge::Node* pairRow(ge::Node* first, ge::Node* second, float gap) {
    auto* row = ge::Node::create();
    row->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    const float firstWidth = scaledWidth(first);
    const float secondWidth = scaledWidth(second);
    if (first) {
        first->setPosition(firstWidth / 2, 0);
        row->addChild(first);
    }
    if (second) {
        second->setPosition(firstWidth + gap + secondWidth / 2, 0);
        row->addChild(second);
    }
    row->setContentSize(ge::Size(firstWidth + gap + secondWidth, 0));
    return row;
}

// Uses the unscaled width, so the result replaces the node's scale and is not multiplied into it.
// A width of 0 or a null node gives 1, with no division.
float fitScale(const ge::Node* node, float maxWidth) {
    const float width = node ? node->getContentSize().width : 0.0f;
    return width > maxWidth ? maxWidth / width : 1.0f;
}

BaseScene* runningBaseScene() { return dynamic_cast<BaseScene*>(ge::Director::getInstance()->getRunningScene()); }

// Names without a frame are skipped, not shown as pauses, so the animation gets shorter by one
// delay for each.
ge::Animation* animationOfFrames(const std::vector<std::string>& names, float delay) {
    ge::Vector<ge::SpriteFrame*> frames;
    ge::SpriteFrameCache* cache = ge::SpriteFrameCache::getInstance();
    for (const std::string& name : names) {
        if (ge::SpriteFrame* frame = cache->getSpriteFrameByName(name)) frames.pushBack(frame);
    }
    return ge::Animation::createWithSpriteFrames(frames, delay);
}

ge::ui::Button* addFrameButton(ge::Node* parent, const std::string& normal, const std::string& pressed,
                               const ge::Vec2& position, int z, int tag, const ge::ui::Widget::TouchCallback& callback) {
    ge::ui::Button* button = frameButton(normal, pressed);
    if (!button) return nullptr;
    button->setPosition(position);
    button->addTouchEventListener(callback);
    parent->addChild(button, z, tag);
    return button;
}
