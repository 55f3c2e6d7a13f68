/*
 * Drives a bone's pose from two reused records: _from holds a span's start and _between the change
 * across it, and a percent mixes them into the bone's tween data. play prepares the transition
 * span, and updateHandler then advances the phase and asks updateFrameData for later spans.
 * _totalDuration and _betweenDuration describe the current span's window in frames, while
 * _fromIndex and _toIndex are the search position in the key-frame list. Setting all four to 0
 * makes the next updateFrameData search from the first key frame, which is why each phase change
 * and seek does so.
 */
#include "armature/Tween.h"

#include <cmath>

#include "actions/TweenFunction.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/Bone.h"
#include "armature/DisplayManager.h"

namespace armature {

namespace {
constexpr double kHalfPi = 3.141592653589793 / 2;
}

// The result is autoreleased, so a caller that keeps it has to retain it.
Tween* Tween::create(Bone* bone) {
    auto* tween = new Tween();
    if (!tween->init(bone)) {
        delete tween;
        return nullptr;
    }
    tween->autorelease();
    return tween;
}

// The two records are owned here; the bone, its tween data, the movement data and the animation
// are only borrowed. The records are null if init never ran.
Tween::~Tween() {
    if (_from) _from->release();
    if (_between) _between->release();
}

// Needs a bone with tween data, since both are dereferenced. Calling it again reuses the existing
// records.
bool Tween::init(Bone* bone) {
    if (!_from) _from = new FrameData();
    if (!_between) _between = new FrameData();
    _bone = bone;
    _tweenData = _bone->getTweenData();
    _tweenData->displayIndex = -1;
    // A bone outside an armature gets no animation, and its frame events are then not raised.
    _animation = _bone->getArmature() ? _bone->getArmature()->getAnimation() : nullptr;
    return true;
}

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                 int tweenEasing) {
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    // Both types belong to the transition phase; updateHandler changes them once the transition is
    // over.
    _loopType = loop ? ANIMATION_TO_LOOP_FRONT : ANIMATION_NO_LOOP;
    _totalDuration = 0;
    _betweenDuration = 0;
    _fromIndex = _toIndex = 0;

    // Compared before the setter replaces the stored movement.
    const bool differentMovement = movementBoneData != _movementBoneData;
    setMovementBoneData(movementBoneData);
    _rawDuration = static_cast<int>(_movementBoneData->duration);

    // The track needs at least one key frame, because the first one is read at once.
    FrameData* nextKeyFrame = _movementBoneData->getFrameData(0);
    // Taking the display index first gives the current pose and the key frame the same index, so
    // setBetween treats neither as hidden and blends between them.
    _tweenData->displayIndex = nextKeyFrame->displayIndex;

    // The tween data already holds the current pose the way the key frames
    // do (relative to the bone from data version 0.3 on; the bone adds its
    // rest pose into its world info, never into the tween data), so the
    // transition starts from the pose as it stands.

    if (_rawDuration == 0) {
        _loopType = SINGLE_FRAME;
        if (durationTo == 0) {
            setBetween(nextKeyFrame, nextKeyFrame);
        } else {
            setBetween(_tweenData, nextKeyFrame);
        }
        _frameTweenEasing = ge::tweenfunc::LINEAR;
    } else if (_movementBoneData->frameList.size() > 1) {
        // The clip's scale stretches its length, and the cast drops the fraction: 15 frames at
        // scale 0.5 become 7.
        _durationTween = static_cast<int>(static_cast<float>(durationTween) * _movementBoneData->scale);
        if (loop && _movementBoneData->delay != 0) {
            // A delayed loop enters its main phase at 1 - delay, so the transition has to end on
            // that pose: delay 0.25 on a raw duration of 41 samples frame 30. The sample is
            // written into _between, which then serves as the target.
            setBetween(_tweenData, tweenNodeTo(updateFrameData(1 - _movementBoneData->delay), _between));
        } else if (!differentMovement || durationTo == 0) {
            setBetween(nextKeyFrame, nextKeyFrame);
        } else {
            setBetween(_tweenData, nextKeyFrame);
        }
    }
    // Writes the span's start pose now instead of leaving it to the first clock step.
    tweenNodeTo(0);
}

void Tween::gotoAndPlay(int frameIndex) {
    ProcessBase::gotoFrame(frameIndex);
    _totalDuration = 0;
    _betweenDuration = 0;
    _fromIndex = _toIndex = 0;
    _isPlaying = true;
    _isComplete = _isPause = false;
    // Frames 0 to _rawDuration - 1 map onto 0 to 1: index 10 with a raw duration of 41 gives 0.25,
    // and a _nextFrameIndex of 80 then puts the clock at 20.
    _currentPercent = static_cast<float>(_curFrameIndex) / (static_cast<float>(_rawDuration) - 1);
    _currentFrame = static_cast<float>(_nextFrameIndex) * _currentPercent;
}

// The seek clears the pause flag, so pausing has to come second.
void Tween::gotoAndPause(int frameIndex) {
    gotoAndPlay(frameIndex);
    pause();
}

void Tween::updateHandler() {
    if (_currentPercent >= 1) {
        switch (_loopType) {
        case SINGLE_FRAME:
        case ANIMATION_MAX:
            _currentPercent = 1;
            _isComplete = true;
            _isPlaying = false;
            break;
        case ANIMATION_NO_LOOP:
            // The transition is over; the type is changed so that the next time the percent
            // reaches 1 the animation completes.
            _loopType = ANIMATION_MAX;
            if (_durationTween <= 0) {
                _currentPercent = 1;
            } else {
                // Carries the overshoot into the main phase: percent 1.1 of a 10-frame transition
                // is 1 frame over, which is 0.025 of a 40-frame clip.
                _currentPercent = (_currentPercent - 1) * static_cast<float>(_nextFrameIndex) /
                                  static_cast<float>(_durationTween);
            }
            // The overshoot alone was at least as long as the clip, so it ends at once.
            if (_currentPercent >= 1) {
                _currentPercent = 1;
                _isComplete = true;
                _isPlaying = false;
            } else {
                _nextFrameIndex = _durationTween;
                _currentFrame = _currentPercent * static_cast<float>(_nextFrameIndex);
                _totalDuration = 0;
                _betweenDuration = 0;
                _fromIndex = _toIndex = 0;
            }
            break;
        case ANIMATION_TO_LOOP_FRONT:
            _loopType = ANIMATION_LOOP_FRONT;
            // At least 1, as it divides below and is the fmod divisor on later laps.
            _nextFrameIndex = _durationTween > 0 ? _durationTween : 1;
            if (_movementBoneData->delay != 0) {
                // With delay 0.25 and 40 frames the loop enters at frame 30, percent 0.75, where
                // play aimed the transition.
                _currentFrame = (1 - _movementBoneData->delay) * static_cast<float>(_nextFrameIndex);
                _currentPercent = _currentFrame / static_cast<float>(_nextFrameIndex);
            } else {
                _currentPercent = 0;
                _currentFrame = 0;
            }
            _totalDuration = 0;
            _betweenDuration = 0;
            _fromIndex = _toIndex = 0;
            break;
        default:
            // Only the frame count wraps here; _currentPercent keeps its value of 1 or more for
            // this step.
            _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
            break;
        }
    }

    // The transition eases out.
    if (_currentPercent < 1 && _loopType < 0) {
        // Halfway through in time, the pose has already covered about 0.707 of the way.
        _currentPercent = static_cast<float>(std::sin(static_cast<double>(_currentPercent) * kHalfPi));
    }

    float percent = _currentPercent;
    // In the main phase the clock percent covers the whole clip and has to become a percent within
    // one span. In the transition it applies directly to the span that play set.
    if (_loopType >= 0) percent = updateFrameData(percent);
    if (_frameTweenEasing != TWEEN_EASING_MAX) tweenNodeTo(percent);
}

void Tween::setBetween(FrameData* from, FrameData* to, bool limit) {
    if (from->displayIndex < 0 && to->displayIndex >= 0) {
        _from->copy(to);
        // Subtracting to from itself leaves no change, so the visible pose holds whatever the
        // percent: if to has x 50, x stays at 50 for the whole span.
        _between->subtract(to, to, limit);
    } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
        _from->copy(from);
        _between->subtract(to, to, limit);
    } else {
        _from->copy(from);
        _between->subtract(from, to, limit);
    }

    // A key frame that does not tween is copied whole, as tweenNodeTo will hold percent at 0. The
    // flag is set back to true because the tween data can be the from of the next transition,
    // which would otherwise freeze at its start.
    if (!from->isTween) {
        _tweenData->copy(from);
        _tweenData->isTween = true;
    }
    arriveKeyFrame(from);
}

void Tween::arriveKeyFrame(FrameData* keyFrame) {
    if (!keyFrame) return;

    DisplayManager* displayManager = _bone->getDisplayManager();
    // A forced display is left alone, while z order, blend function and child movement still
    // follow the key frame.
    if (!displayManager->isForceChangeDisplay()) displayManager->changeDisplayWithIndex(keyFrame->displayIndex, false);

    _tweenData->zOrder = keyFrame->zOrder;
    _bone->updateZOrder();
    _bone->setBlendFunc(keyFrame->blendFunc);

    Armature* childArmature = _bone->getChildArmature();
    // An empty name leaves the child's current movement running.
    if (childArmature && !keyFrame->movementName.empty()) {
        childArmature->getAnimation()->play(keyFrame->movementName);
    }
}

FrameData* Tween::tweenNodeTo(float percent, FrameData* node) {
    if (!node) node = _tweenData;
    if (!_from->isTween) percent = 0;

    // With from x 10, between x 20 and percent 0.25, x becomes 15. Each field is read before it is
    // written, so node may be _between itself, as play uses it.
    node->x = _from->x + percent * _between->x;
    node->y = _from->y + percent * _between->y;
    node->scaleX = _from->scaleX + percent * _between->scaleX;
    node->scaleY = _from->scaleY + percent * _between->scaleY;
    node->skewX = _from->skewX + percent * _between->skewX;
    node->skewY = _from->skewY + percent * _between->skewY;

    _bone->setTransformDirty(true);
    if (_between->useColorInfo) tweenColorTo(percent, node);
    return node;
}

void Tween::tweenColorTo(float percent, FrameData* node) {
    auto channel = [percent](int from, int between) {
        // The cast truncates: 255 with a change of -100 at 0.333 gives 221.
        return static_cast<int>(static_cast<float>(from) + static_cast<float>(between) * percent);
    };
    node->a = channel(_from->a, _between->a);
    node->r = channel(_from->r, _between->r);
    node->g = channel(_from->g, _between->g);
    node->b = channel(_from->b, _between->b);
    _bone->updateColor();
}

float Tween::updateFrameData(float currentPercent) {
    // A delayed clip runs past its end into the next lap: 1.25 becomes 0.25.
    if (currentPercent > 1 && _movementBoneData->delay != 0) currentPercent = std::fmod(currentPercent, 1.0f);

    // Key frames are timed in unscaled frames, so the raw duration is used: 41 at 0.25 is frame
    // 10.
    float playedTime = static_cast<float>(_rawDuration - 1) * currentPercent;

    // While the played frame stays inside the current window there is no search, no event and no
    // arrival.
    if (playedTime >= static_cast<float>(_totalDuration + _betweenDuration) ||
        playedTime < static_cast<float>(_totalDuration)) {
        const ge::Vector<FrameData*>& list = frames();
        const int length = static_cast<int>(list.size());
        FrameData* first = list.front();
        FrameData* last = list.back();

        if (playedTime < static_cast<float>(first->frameIndex)) {
            // Before the first key frame its pose is held; the change is zero, so the returned
            // percent moves nothing.
            setBetween(first, first);
            return _currentPercent;
        }
        if (playedTime >= static_cast<float>(last->frameIndex)) {
            // The first step past the last key frame goes on to the search, so that frame's event
            // is still raised; later steps just hold its pose.
            if (_passLastFrame) {
                setBetween(last, last);
                return _currentPercent;
            }
            _passLastFrame = true;
        } else {
            _passLastFrame = false;
        }

        FrameData* from = nullptr;
        FrameData* to = nullptr;
        // A list out of time order could search for ever: one lap at most.
        for (int steps = 0; steps <= length; ++steps) {
            // Resumes where the last search ended and raises the event of each key frame it walks
            // over. With keys at 0, 10 and 20 and a played frame of 12, a fresh search passes 0,
            // stops at 10, and the percent below is 0.2.
            _fromIndex = _toIndex;
            from = list.at(_fromIndex);
            _totalDuration = from->frameIndex;
            _toIndex = _fromIndex + 1;
            if (_toIndex >= length) _toIndex = 0;
            to = list.at(_toIndex);

            if (!from->eventName.empty() && _animation && !_animation->isIgnoreFrameEvent()) {
                _animation->frameEvent(_bone, from->eventName, from->frameIndex, static_cast<int>(playedTime));
            }
            if (playedTime == static_cast<float>(from->frameIndex) || (_passLastFrame && _fromIndex == length - 1)) {
                break;
            }
            if (!(playedTime < static_cast<float>(from->frameIndex) || playedTime >= static_cast<float>(to->frameIndex))) {
                break;
            }
        }

        // From the last key frame, to is the first one, so keys at 0 and 40 give -40; the window
        // is then empty and the next step searches again.
        _betweenDuration = to->frameIndex - from->frameIndex;
        _frameTweenEasing = from->tweenEasing;
        setBetween(from, to, false);
    }

    float percent = _betweenDuration == 0
                        ? 0.0f
                        : (playedTime - static_cast<float>(_totalDuration)) / static_cast<float>(_betweenDuration);

    const int tweenType = _frameTweenEasing != ge::tweenfunc::LINEAR ? _frameTweenEasing : _tweenEasing;
    // Linear spans, spans that write no tween data and the time after the last key frame keep the
    // plain percent.
    if (tweenType != ge::tweenfunc::LINEAR && tweenType != TWEEN_EASING_MAX && !_passLastFrame) {
        percent = ge::tweenfunc::tweenTo(percent, static_cast<ge::tweenfunc::TweenType>(tweenType), _from->easingParams);
    }
    return percent;
}

}  // namespace armature
