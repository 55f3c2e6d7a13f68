/*
 * Converts elapsed seconds into a frame position and a percentage of the current phase, then calls
 * updateHandler. play resets the clock and clears the flags that make update return early;
 * _nextFrameIndex is the phase length that progress is measured against.
 */
#include "armature/ProcessBase.h"

#include <cmath>

namespace armature {

void ProcessBase::play(int durationTo, int /*durationTween*/, int /*loop*/, int tweenEasing) {
    _isComplete = false;
    _isPause = false;
    _isPlaying = true;
    _currentFrame = 0.0f;
    _nextFrameIndex = durationTo;
    _tweenEasing = tweenEasing;
}

void ProcessBase::pause() {
    _isPause = true;
    _isPlaying = false;
}

void ProcessBase::resume() {
    _isPause = false;
    _isPlaying = true;
}

void ProcessBase::stop() {
    _isComplete = true;
    _isPlaying = false;
}

void ProcessBase::update(float dt) {
    if (_isComplete || _isPause) return;
    if (_rawDuration < 1 || dt > 1.0f) return;

    if (_nextFrameIndex <= 0) {
        // A phase of no length counts as finished at once, which also avoids dividing by zero.
        _currentPercent = 1.0f;
        _currentFrame = 0.0f;
    } else {
        _currentFrame += _processScale * (dt / _animationInternal);
        // The percentage is taken before the wrap, so the handler can see a full phase: frame 8
        // plus 3 in a phase of 10 gives 1.1, and the frame wraps to 1.
        _currentPercent = _currentFrame / static_cast<float>(_nextFrameIndex);
        _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
    }
    updateHandler();
}

void ProcessBase::gotoFrame(int frameIndex) {
    if (_loopType == ANIMATION_TO_LOOP_FRONT) {
        _loopType = ANIMATION_LOOP_FRONT;
    } else if (_loopType == ANIMATION_NO_LOOP) {
        _loopType = ANIMATION_MAX;
    }
    _curFrameIndex = frameIndex;
    _nextFrameIndex = _durationTween;
}

int ProcessBase::getCurrentFrameIndex() {
    _curFrameIndex = static_cast<int>(_currentPercent * static_cast<float>(_rawDuration - 1));
    return _curFrameIndex;
}

}  // namespace armature
