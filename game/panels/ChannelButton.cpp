/*
 * Draws a knob whose numbers and pointer follow the selected channel. create checks the three
 * frames before it builds anything, and initWithChannels makes an empty holder for the numbers and
 * a pointer above it. setChannel then rebuilds the numbers from scratch and turns the pointer, so
 * it has to be called once before the knob shows a selection.
 */
#include "panels/ChannelButton.h"

#include <cmath>
#include <string>

#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "text/Label.h"
#include "ui/Autoreleased.h"

namespace {

const char* const kFace = "btn_tv_change_0.png";
const char* const kFacePressed = "btn_tv_change_1.png";
const char* const kPointer = "btn_tv_change_2.png";
const char* const kNumberFont = "erasbd.ttf";
constexpr float kNumberSize = 27;
const ge::Color3B kSelected(255, 255, 255);
const ge::Color3B kNumber(94, 163, 2);

bool hasFrames() {
    auto* cache = ge::SpriteFrameCache::getInstance();
    return cache->getSpriteFrameByName(kFace) && cache->getSpriteFrameByName(kFacePressed) &&
           cache->getSpriteFrameByName(kPointer);
}

}  // namespace

ChannelButton* ChannelButton::create(int channelCount) {
    if (!hasFrames()) return nullptr;
    auto* button = new ChannelButton();
    return ge::ui::autoreleasedOrNull(button, button->initWithChannels(channelCount));
}

ChannelButton::~ChannelButton() = default;

bool ChannelButton::initWithChannels(int channelCount) {
    if (!Button::init(kFace, kFacePressed, "", ge::ui::TextureResType::PLIST)) return false;
    // A negative count is stored as 0, which setChannel draws as the bare face.
    _channelCount = channelCount < 0 ? 0 : channelCount;
    _numbers = ge::Node::create();
    addChild(_numbers);
    _pointer = ge::Sprite::createWithSpriteFrameName(kPointer);
    if (!_pointer) return false;
    _pointer->setPosition(ge::Vec2(CENTER_X, CENTER_Y));
    addChild(_pointer);
    return true;
}

void ChannelButton::setChannel(int index, bool highlight) {
    // The numbers have their own parent, so clearing them leaves the pointer alone.
    _numbers->removeAllChildren();
    // Without channels there is nothing to point at: the face alone.
    _pointer->setVisible(_channelCount > 0);
    if (_channelCount <= 0) {
        _pointer->setRotation(0);
        return;
    }
    const float step = static_cast<float>(2.0 * M_PI / _channelCount);
    for (int i = 0; i < _channelCount; ++i) {
        // Starts at a quarter turn, the top, and goes down for clockwise order. With 4 channels
        // the second number has angle 0 and lands at (102, 76), right of the centre.
        const float angle = 1.5707964f - step * static_cast<float>(i);
        auto* label = ge::Label::createWithTTF(std::to_string(i + 1), kNumberFont, kNumberSize);
        // Without the font the numbers are left out, yet the pointer still turns.
        if (!label) continue;
        label->setPosition(ge::Vec2(CENTER_X + NUMBER_RADIUS * std::cos(angle), CENTER_Y + NUMBER_RADIUS * std::sin(angle)));
        label->setColor(highlight && i == index ? kSelected : kNumber);
        _numbers->addChild(label);
    }
    // Converted to degrees, where positive turns clockwise like the numbers: index 1 of 4 gives
    // 90.
    _pointer->setRotation(static_cast<float>(index) * step * 57.29578f);
}
