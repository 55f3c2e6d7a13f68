/*
 * Turns an action's progress into sprite frame changes. initWithAnimation computes the duration
 * over all loops and a table of split times within one loop. startWithTarget resets the counters
 * and, if the animation asks for it, remembers the sprite's frame, which stop puts back. Between
 * them, update maps overall progress to a position in the current loop and shows each frame whose
 * split time has been reached, with _nextFrame keeping a frame from showing twice in a loop.
 */
#include "sprites/Animate.h"

#include <cmath>

#include "base/EventCustom.h"
#include "base/Services.h"
#include "scene/EventDispatcher.h"
#include "sprites/Animation.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"

namespace ge {

const char* const Animate::FRAME_DISPLAYED_EVENT = "GEAnimationFrameDisplayedNotification";

Animate* Animate::create(Animation* animation) {
    auto* action = new Animate();
    action->initWithAnimation(animation);
    action->autorelease();
    return action;
}

Animate::~Animate() {
    // Drops the reference to a remembered frame, if one is held.
    setOriginalFrame(nullptr);
    if (_animation) _animation->release();
    if (_frameDisplayedEvent) _frameDisplayedEvent->release();
}

void Animate::setOriginalFrame(SpriteFrame* frame) {
    // Retaining before releasing keeps the frame alive when the same one is set again.
    if (frame) frame->retain();
    if (_origFrame) _origFrame->release();
    _origFrame = frame;
}

void Animate::setAnimation(Animation* animation) {
    if (animation == _animation) return;
    if (animation) animation->retain();
    if (_animation) _animation->release();
    _animation = animation;
}

bool Animate::initWithAnimation(Animation* animation) {
    // create ignores this result, so a null animation still yields an action, one of zero duration
    // whose update does nothing.
    if (!animation) {
        initWithDuration(0.0f);
        return false;
    }
    const float single = animation->getDuration();
    initWithDuration(single * static_cast<float>(animation->getLoops()));
    _nextFrame = 0;
    setAnimation(animation);
    setOriginalFrame(nullptr);
    _executedLoops = 0;

    // Frames with no delay at all would divide 0 by 0: every frame of such an
    // animation starts at 0, and a zero unit length still splits by units.
    const float total = animation->getTotalDelayUnits();
    _splitTimes.clear();
    _splitTimes.reserve(static_cast<size_t>(animation->getFrames().size()));
    float accumulated = 0.0f;
    for (AnimationFrame* frame : animation->getFrames()) {
        float split = 0.0f;
        if (total > 0.0f && single > 0.0f) {
            // With delays of 1, 2 and 1 units at 0.5 seconds each, single is 2 and total 4, and
            // the splits come out as 0, 0.25 and 0.75.
            split = (accumulated * single / total) / single;
        } else if (total > 0.0f) {
            split = accumulated / total;
        }
        _splitTimes.push_back(split);
        accumulated += frame->getDelayUnits();
    }
    return true;
}

// The animation is cloned but its frame objects stay shared; reverse clones the frames as well.
Animate* Animate::clone() const { return create(_animation ? _animation->clone() : nullptr); }

Animate* Animate::reverse() const {
    if (!_animation) return create(nullptr);
    Vector<AnimationFrame*> frames;
    const auto& source = _animation->getFrames();
    for (auto it = source.rbegin(); it != source.rend(); ++it) {
        if (!*it) break;
        frames.pushBack((*it)->clone());
    }
    Animation* animation = Animation::create(frames, _animation->getDelayPerUnit(), _animation->getLoops());
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    setOriginalFrame(nullptr);
    auto* sprite = dynamic_cast<Sprite*>(target);
    // Taken before update replaces the sprite's frame, so stop has the earlier one to return to.
    if (_animation && _animation->getRestoreOriginalFrame() && sprite) setOriginalFrame(sprite->getSpriteFrame());
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (_animation && _animation->getRestoreOriginalFrame() && sprite && _origFrame) {
        // Restoring ahead of the base stop keeps this independent of what that call does to
        // _target.
        sprite->setSpriteFrame(_origFrame);
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (!_animation || !sprite) return;
    if (t < 1.0f) {
        const float scaled = t * static_cast<float>(_animation->getLoops());
        // Negative progress is held at 0, since converting a negative float to unsigned is
        // undefined. With 2 loops, t = 0.6 scales to 1.2: loop 1 has begun, frames restart from
        // the first, and t becomes 0.2.
        const auto loop = static_cast<unsigned int>(scaled > 0.0f ? scaled : 0.0f);
        if (loop > _executedLoops) {
            _nextFrame = 0;
            ++_executedLoops;
        }
        // Skipped when t is 1, because fmod would turn the end into 0 and the last frames would
        // not be shown.
        t = std::fmod(scaled, 1.0f);
    }

    const auto& frames = _animation->getFrames();
    const auto count = static_cast<int>(frames.size());
    // A long step can pass several split times; each frame passed is set and announced in turn,
    // and the last one stays visible.
    for (int i = _nextFrame; i < count; ++i) {
        if (_splitTimes[static_cast<size_t>(i)] > t) break;
        AnimationFrame* frame = frames.at(i);
        sprite->setSpriteFrame(frame->getSpriteFrame());
        if (!frame->getUserInfo().empty()) {
            if (!_frameDisplayedEvent) _frameDisplayedEvent = new EventCustom(FRAME_DISPLAYED_EVENT);
            _frameDisplayedEventInfo.target = _target;
            // Points into the frame rather than copying, and the same event and data object serve
            // each announcement, so a listener should copy what it wants to keep.
            _frameDisplayedEventInfo.userInfo = &frame->getUserInfo();
            _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
            if (EventDispatcher* dispatcher = Services::getInstance()->getEventDispatcher()) {
                dispatcher->dispatchEvent(_frameDisplayedEvent);
            }
        }
        _nextFrame = i + 1;
    }
}

}  // namespace ge
