/*
 * Holds a counted reference to a sprite frame together with its delay and user information.
 */
#include "sprites/AnimationFrame.h"

#include "sprites/SpriteFrame.h"

namespace ge {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    auto* frame = new AnimationFrame();
    frame->setSpriteFrame(spriteFrame);
    frame->_delayUnits = delayUnits;
    frame->_userInfo = userInfo;
    frame->autorelease();
    return frame;
}

AnimationFrame::~AnimationFrame() {
    if (_spriteFrame) _spriteFrame->release();
}

AnimationFrame* AnimationFrame::clone() const {
    // A frame without a sprite frame clones to another one without.
    return create(_spriteFrame ? _spriteFrame->clone() : nullptr, _delayUnits, _userInfo);
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    if (frame == _spriteFrame) return;
    // The new frame is retained before the old one is released, in case the old one holds its last
    // other reference.
    if (frame) frame->retain();
    if (_spriteFrame) _spriteFrame->release();
    _spriteFrame = frame;
}

}  // namespace ge
