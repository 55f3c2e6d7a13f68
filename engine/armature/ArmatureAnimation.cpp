/*
 * Drives one armature through its movements as a small state machine. play resolves durations and
 * loop mode, chooses a start state in _loopType and puts the tween of each animated bone into
 * _tweenList. update then steps the movement clock and those tweens, and updateHandler changes
 * state when a phase is used up. Events raised on the way wait in two queues that deliverEvents
 * empties after the stepping. Animation data has to be set before a movement can start, and a
 * movement has to be current before gotoAndPlay accepts a frame.
 */
#include "armature/ArmatureAnimation.h"

#include <cmath>

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "armature/DisplayManager.h"
#include "armature/Tween.h"
#include "base/Log.h"

namespace armature {

// The object joins the autorelease pool only after init succeeds, so the failure path can delete
// it directly. A caller that keeps it beyond the pool's next drain has to retain it.
ArmatureAnimation* ArmatureAnimation::create(Armature* armature) {
    auto* animation = new ArmatureAnimation();
    if (!animation->init(armature)) {
        delete animation;
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

ArmatureAnimation::ArmatureAnimation() = default;
ArmatureAnimation::~ArmatureAnimation() = default;

// The armature is held as a plain pointer without being retained. setSpeedScale and a successful
// play dereference it, so it must not be null by then.
bool ArmatureAnimation::init(Armature* armature) {
    _armature = armature;
    _tweenList.clear();
    return true;
}

int ArmatureAnimation::getMovementCount() const {
    return _animationData ? static_cast<int>(_animationData->movementNames.size()) : 0;
}

void ArmatureAnimation::setAnimationData(AnimationData* data) {
    if (_animationData.get() != data) _animationData = data;
}

void ArmatureAnimation::pause() {
    for (Tween* tween : _tweenList) tween->pause();
    ProcessBase::pause();
}

void ArmatureAnimation::resume() {
    for (Tween* tween : _tweenList) tween->resume();
    ProcessBase::resume();
}

void ArmatureAnimation::stop() {
    for (Tween* tween : _tweenList) tween->stop();
    // Dropping the tweens also ends their stepping, since update walks only this list until the
    // next play fills it.
    _tweenList.clear();
    ProcessBase::stop();
}

void ArmatureAnimation::setSpeedScale(float speedScale) {
    if (speedScale == _speedScale) return;
    _speedScale = speedScale;
    // Child armatures take this product as their own speed, so scales multiply down the tree:
    // speed 2 with movement scale 0.5 gives 1 here, and a child whose movement has scale 0.5 then
    // runs at 0.5.
    _processScale = _movementData ? _speedScale * _movementData->scale : _speedScale;

    for (const auto& entry : _armature->getBoneDictionary()) {
        Bone* bone = entry.second;
        bone->getTween()->setProcessScale(_processScale);
        if (Armature* child = bone->getChildArmature()) child->getAnimation()->setSpeedScale(_processScale);
    }
}

void ArmatureAnimation::play(const std::string& animationName, int durationTo, int loop) {
    MovementData* movementData = _animationData ? _animationData->getMovement(animationName) : nullptr;
    // An unknown name returns before any state is touched, so the current movement carries on.
    if (!movementData) {
        ge::log("ArmatureAnimation: no movement named \"%s\" in \"%s\"", animationName.c_str(),
                _armature ? _armature->getName().c_str() : "");
        return;
    }
    _movementData = movementData;

    _rawDuration = _movementData->duration;
    _movementID = animationName;
    _processScale = _speedScale * _movementData->scale;

    durationTo = durationTo == -1 ? _movementData->durationTo : durationTo;
    // A tween length of 0 means one pass takes the movement's own length: with duration 20,
    // durationTween 0 gives 20, while 40 spreads the pass over 40.
    const int durationTween = _movementData->durationTween == 0 ? _rawDuration : _movementData->durationTween;
    const int tweenEasing = _movementData->tweenEasing;
    loop = loop < 0 ? (_movementData->loop ? 1 : 0) : loop;

    // A direct play ends a running movement list. updateMovementList also comes through here and
    // sets the flag again afterwards.
    _onMovementList = false;
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);

    if (_rawDuration == 0) {
        _loopType = SINGLE_FRAME;
    } else {
        // Both start states stand for the transition. updateHandler leads the first into repeating
        // passes and the second into a single pass that completes.
        _loopType = loop ? ANIMATION_TO_LOOP_FRONT : ANIMATION_NO_LOOP;
        _durationTween = durationTween;
    }

    _tweenList.clear();
    for (const auto& entry : _armature->getBoneDictionary()) {
        Bone* bone = entry.second;
        Tween* tween = bone->getTween();
        MovementBoneData* movementBoneData = _movementData->getMovementBoneData(bone->getName());
        if (movementBoneData && !movementBoneData->frameList.empty()) {
            _tweenList.pushBack(tween);
            // The record belongs to the movement data, and its duration is brought into line with
            // the movement's before the tween is given it.
            movementBoneData->duration = static_cast<float>(_movementData->duration);
            tween->play(movementBoneData, durationTo, durationTween, loop, tweenEasing);
            tween->setProcessScale(_processScale);
            if (Armature* child = bone->getChildArmature()) child->getAnimation()->setSpeedScale(_processScale);
        } else if (!bone->isIgnoreMovementBoneData()) {
            // A bone without frames in this movement loses its display and its tween stops, unless
            // it ignores movement data. Such a bone is left as it is, but its tween is no longer
            // in _tweenList, so update does not step it.
            bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
            tween->stop();
        }
    }

    _armature->update(0);
}

void ArmatureAnimation::playWithIndex(int animationIndex, int durationTo, int loop) {
    if (animationIndex < 0 || animationIndex >= getMovementCount()) {
        ge::log("ArmatureAnimation: no movement at index %d in \"%s\" (%d movements)", animationIndex,
                _armature ? _armature->getName().c_str() : "", getMovementCount());
        return;
    }
    play(_animationData->movementNames[static_cast<size_t>(animationIndex)], durationTo, loop);
}

void ArmatureAnimation::playWithNames(const std::vector<std::string>& movementNames, int durationTo, bool loop) {
    _movementList = movementNames;
    _movementListLoop = loop;
    _movementListDurationTo = durationTo;
    // Must be set before the call below, which does nothing while the flag is off. With an empty
    // list nothing starts and the current movement continues.
    _onMovementList = true;
    _movementIndex = 0;
    updateMovementList();
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop) {
    std::vector<std::string> names;
    for (int index : movementIndexes) {
        // Without animation data the count is 0, so every index is refused here and _animationData
        // is not dereferenced below.
        if (index < 0 || index >= getMovementCount()) {
            ge::log("ArmatureAnimation: no movement at index %d in \"%s\"; left out of the list", index,
                    _armature ? _armature->getName().c_str() : "");
            continue;
        }
        names.push_back(_animationData->movementNames[static_cast<size_t>(index)]);
    }
    playWithNames(names, durationTo, loop);
}

void ArmatureAnimation::updateMovementList() {
    if (!_onMovementList || _movementList.empty()) return;
    // Entries play with loop 0 whatever their own flag says, because a looping movement never
    // reaches COMPLETE and the list could not move on. With three names a looping list takes
    // indexes 0, 1, 2, 0; otherwise the index stops at 3 and later calls start nothing.
    if (_movementListLoop) {
        play(_movementList[_movementIndex], _movementListDurationTo, 0);
        _movementIndex = (_movementIndex + 1) % _movementList.size();
    } else if (_movementIndex < _movementList.size()) {
        play(_movementList[_movementIndex], _movementListDurationTo, 0);
        ++_movementIndex;
    }
    // play has just cleared this flag; without setting it again the list would end after one
    // entry.
    _onMovementList = true;
}

void ArmatureAnimation::gotoAndPlay(int frameIndex) {
    if (!_movementData || frameIndex < 0 || frameIndex >= _movementData->duration) {
        ge::log("ArmatureAnimation: frame %d is outside the current movement of \"%s\"", frameIndex,
                _armature ? _armature->getName().c_str() : "");
        return;
    }

    // The old value is put back at the end instead of false, so a jump made inside a frame
    // listener, where deliverEvents holds the flag true, does not switch it off early.
    const bool ignoreFrameEvent = _ignoreFrameEvent;
    _ignoreFrameEvent = true;

    _isPlaying = true;
    _isComplete = _isPause = false;

    ProcessBase::gotoFrame(frameIndex);
    // The last frame counts as 1, hence the minus one: _curFrameIndex 5 in a movement of 11 frames
    // gives 5 / 10 = 0.5.
    _currentPercent = static_cast<float>(_curFrameIndex) / (static_cast<float>(_movementData->duration) - 1);
    _currentFrame = static_cast<float>(_nextFrameIndex) * _currentPercent;

    for (Tween* tween : _tweenList) tween->gotoAndPlay(frameIndex);
    _armature->update(0);

    _ignoreFrameEvent = ignoreFrameEvent;
}

void ArmatureAnimation::gotoAndPause(int frameIndex) {
    gotoAndPlay(frameIndex);
    // Has to come last, as gotoAndPlay clears _isPause.
    pause();
}

void ArmatureAnimation::update(float dt) {
    // The clock goes first, so if it completes a list entry and starts the next one, the loop
    // below already steps the new movement's tweens.
    ProcessBase::update(dt);
    for (std::ptrdiff_t i = 0; i < _tweenList.size(); ++i) _tweenList.at(i)->update(dt);
    deliverEvents();
}

void ArmatureAnimation::deliverEvents() {
    if (_frameEventQueue.empty() && _movementEventQueue.empty()) return;

    // A listener may remove the armature (which releases this animation):
    // both live until the end of the frame.
    _armature->retain();
    _armature->autorelease();
    retain();
    autorelease();

    while (!_frameEventQueue.empty()) {
        // The event leaves the queue before its listeners run, so a nested delivery cannot hand it
        // out twice. Events a listener adds to this queue are delivered by the same loop.
        std::unique_ptr<FrameEvent> event = std::move(_frameEventQueue.front());
        _frameEventQueue.pop_front();
        _ignoreFrameEvent = true;
        if (_frameEventTarget && _frameEventCallFunc) {
            (_frameEventTarget->*_frameEventCallFunc)(event->bone, event->frameEventName, event->originFrameIndex,
                                                      event->currentFrameIndex);
        }
        if (_frameEventListener) {
            _frameEventListener(event->bone, event->frameEventName, event->originFrameIndex, event->currentFrameIndex);
        }
        _ignoreFrameEvent = false;
    }

    while (!_movementEventQueue.empty()) {
        std::unique_ptr<MovementEvent> event = std::move(_movementEventQueue.front());
        _movementEventQueue.pop_front();
        if (_movementEventTarget && _movementEventCallFunc) {
            (_movementEventTarget->*_movementEventCallFunc)(event->armature, event->type, event->movementID);
        }
        if (_movementEventListener) _movementEventListener(event->armature, event->type, event->movementID);
    }
}

void ArmatureAnimation::updateHandler() {
    if (_currentPercent < 1) return;

    switch (_loopType) {
    case ANIMATION_NO_LOOP:
        _loopType = ANIMATION_MAX;
        // The overshoot of the transition is carried into the main phase. At percent 1.25 of 8
        // frames, 0.25 * 8 = 2 frames are left over, and with _durationTween 20 the percent
        // becomes 0.1. If the overshoot already fills the whole pass, START is not raised.
        _currentFrame = (_currentPercent - 1) * static_cast<float>(_nextFrameIndex);
        _currentPercent = _currentFrame / static_cast<float>(_durationTween);
        if (_currentPercent < 1.0f) {
            _nextFrameIndex = _durationTween;
            movementEvent(_armature, MovementEventType::START, _movementID);
        }
        break;
    case ANIMATION_MAX:
    case SINGLE_FRAME:
        _currentPercent = 1;
        _isComplete = true;
        _isPlaying = false;
        // Queued before the next entry starts, because play overwrites _movementID.
        movementEvent(_armature, MovementEventType::COMPLETE, _movementID);
        updateMovementList();
        break;
    case ANIMATION_TO_LOOP_FRONT:
        _loopType = ANIMATION_LOOP_FRONT;
        _currentPercent = std::fmod(_currentPercent, 1.0f);
        // After a transition of length 0 there is nothing to carry over, and fmod by 0 would give
        // NaN.
        _currentFrame = _nextFrameIndex == 0 ? 0 : std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
        _nextFrameIndex = _durationTween > 0 ? _durationTween : 1;
        movementEvent(_armature, MovementEventType::START, _movementID);
        break;
    default:
        // Keeps the frames beyond the end for the next pass: 21 of 20 becomes 1.
        _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
        movementEvent(_armature, MovementEventType::LOOP_COMPLETE, _movementID);
        break;
    }
}

bool ArmatureAnimation::hasMovementListener() const {
    return (_movementEventTarget && _movementEventCallFunc) || static_cast<bool>(_movementEventListener);
}

bool ArmatureAnimation::hasFrameListener() const {
    return (_frameEventTarget && _frameEventCallFunc) || static_cast<bool>(_frameEventListener);
}

// The target is not retained, so it has to outlive its registration or be replaced by null first.
void ArmatureAnimation::setMovementEventCallFunc(ge::Ref* target, SEL_MovementEventCallFunc callFunc) {
    _movementEventTarget = target;
    _movementEventCallFunc = callFunc;
}

void ArmatureAnimation::setFrameEventCallFunc(ge::Ref* target, SEL_FrameEventCallFunc callFunc) {
    _frameEventTarget = target;
    _frameEventCallFunc = callFunc;
}

void ArmatureAnimation::movementEvent(Armature* armature, MovementEventType type, const std::string& movementID) {
    if (!hasMovementListener()) return;
    // The event holds its own copy of the ID, since _movementID may name another movement by the
    // time it is delivered. Without a listener at this moment the event is dropped, even if one is
    // set before delivery.
    _movementEventQueue.push_back(std::unique_ptr<MovementEvent>(new MovementEvent{armature, type, movementID}));
}

void ArmatureAnimation::frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex,
                                   int currentFrameIndex) {
    if (!hasFrameListener()) return;
    _frameEventQueue.push_back(
        std::unique_ptr<FrameEvent>(new FrameEvent{bone, frameEventName, originFrameIndex, currentFrameIndex}));
}

}  // namespace armature
