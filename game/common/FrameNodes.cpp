/*
 * Looks a frame up in the shared sprite frame cache before building a node from it, so a missing
 * name ends in a log line and null instead of reaching the create calls.
 */
#include "common/FrameNodes.h"

#include "base/Log.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "ui/Button.h"
#include "ui/Scale9Sprite.h"

bool hasFrame(const std::string& frame) {
    if (ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) return true;
    ge::log("Missing sprite frame \"%s\"; left out", frame.c_str());
    return false;
}

ge::Sprite* frameSprite(const std::string& frame) {
    return hasFrame(frame) ? ge::Sprite::createWithSpriteFrameName(frame) : nullptr;
}

ge::ui::Scale9Sprite* frameScale9(const std::string& frame) {
    return hasFrame(frame) ? ge::ui::Scale9Sprite::createWithSpriteFrameName(frame) : nullptr;
}

ge::ui::Button* frameButton(const std::string& normal, const std::string& pressed) {
    // The check stops at the first missing frame: when both are absent, only the normal one is
    // logged.
    if (!hasFrame(normal) || !hasFrame(pressed)) return nullptr;
    return ge::ui::Button::create(normal, pressed, "", ge::ui::TextureResType::PLIST);
}
