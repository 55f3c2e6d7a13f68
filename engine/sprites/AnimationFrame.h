#pragma once
// One frame of an animation: a sprite frame shown for a number of delay
// units, with optional user information that the frame action announces.
#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/Value.h"

namespace ge {

class SpriteFrame;

class AnimationFrame : public Ref, public Clonable {
public:
    // A new autoreleased frame; the sprite frame is retained, the user
    // information copied.
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    ~AnimationFrame() override;

    // A new autoreleased frame with a clone of the sprite frame.
    AnimationFrame* clone() const override;

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return _delayUnits; }
    const ValueMap& getUserInfo() const { return _userInfo; }

protected:
    AnimationFrame() = default;

private:
    AnimationFrame(const AnimationFrame&) = delete;
    AnimationFrame& operator=(const AnimationFrame&) = delete;

    SpriteFrame* _spriteFrame = nullptr;
    float _delayUnits = 0.0f;
    ValueMap _userInfo;
};

}  // namespace ge
