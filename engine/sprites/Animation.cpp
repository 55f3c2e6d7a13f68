/*
 * Builds animations from plain sprite frames or ready-made animation frames, summing their delay
 * units once at creation so that durations need no walk over the list.
 */
#include "sprites/Animation.h"

#include "sprites/SpriteFrame.h"

namespace ge {

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, uint32_t loops) {
    auto* animation = new Animation();
    animation->_delayPerUnit = delay;
    animation->_loops = loops;
    for (SpriteFrame* frame : frames) {
        // Three sprite frames at a delay of 0.1 give 3 units and a duration of 0.3 seconds.
        animation->_frames.pushBack(AnimationFrame::create(frame, 1.0f, ValueMap()));
        animation->_totalDelayUnits += 1.0f;
    }
    animation->autorelease();
    return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, uint32_t loops) {
    auto* animation = new Animation();
    animation->_delayPerUnit = delayPerUnit;
    animation->_loops = loops;
    animation->_frames = frames;
    for (AnimationFrame* frame : frames) animation->_totalDelayUnits += frame->getDelayUnits();
    animation->autorelease();
    return animation;
}

Animation::~Animation() = default;

Animation* Animation::clone() const {
    // Going through create recomputes the unit total; the restore flag is not one of its
    // parameters and has to be carried over separately.
    Animation* copy = create(_frames, _delayPerUnit, _loops);
    copy->setRestoreOriginalFrame(_restoreOriginalFrame);
    return copy;
}

}  // namespace ge
