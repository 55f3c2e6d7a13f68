#pragma once
// The frame clock of armature playback, shared by the movement level (one
// ArmatureAnimation per armature) and the key-frame level (one Tween per
// bone). Elapsed seconds become fractional frames of a fixed 60-frames-a-
// second timeline, scaled by the process scale. A play runs a transition
// phase (next frame index = its length), then the main phase (passes of the
// duration tween); the subclass's updateHandler decides what a full phase
// means.
#include "base/Ref.h"

namespace armature {

// The state of a play (the loop type).
enum AnimationType : int {
    SINGLE_FRAME = -4,             // the clip has no length
    ANIMATION_NO_LOOP = -3,        // transition of a play that does not loop
    ANIMATION_TO_LOOP_FRONT = -2,  // transition of a looping play
    ANIMATION_TO_LOOP_BACK = -1,   // never set here
    ANIMATION_LOOP_FRONT = 0,      // main phase of a looping play
    ANIMATION_LOOP_BACK = 1,       // the initial value; never set by a play
    ANIMATION_MAX = 2,             // main phase of a play that does not loop
};

class ProcessBase : public ge::Ref {
public:
    ProcessBase() = default;
    ~ProcessBase() override = default;

    // Starts a play: the transition lasts durationTo frames. The duration
    // tween and loop are the subclasses' to apply.
    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();

    // Advances the clock by dt seconds and calls updateHandler. Nothing while
    // complete or paused, for a clip shorter than one frame, or for a step
    // longer than a second (dropped, not caught up).
    virtual void update(float dt);

    // current percent x (raw duration - 1), truncated; stored and returned.
    virtual int getCurrentFrameIndex();

    virtual void setProcessScale(float processScale) { _processScale = processScale; }
    virtual float getProcessScale() const { return _processScale; }
    virtual void setPaused(bool paused) { _isPause = paused; }
    virtual bool isPaused() const { return _isPause; }
    virtual void setComplete(bool complete) { _isComplete = complete; }
    virtual bool isComplete() const { return _isComplete; }
    virtual void setRunning(bool running) { _isPlaying = running; }
    virtual bool isRunning() const { return _isPlaying; }
    virtual float getCurrentPercent() const { return _currentPercent; }
    virtual int getRawDuration() const { return _rawDuration; }
    int getLoopType() const { return _loopType; }
    float getCurrentFrame() const { return _currentFrame; }
    int getNextFrameIndex() const { return _nextFrameIndex; }

    // Jumps into the main phase (a transition is skipped) at the frame.
    virtual void gotoFrame(int frameIndex);

protected:
    virtual void updateHandler() {}

    float _processScale = 1.0f;
    bool _isPause = true;
    bool _isComplete = true;
    bool _isPlaying = false;
    float _currentPercent = 0.0f;
    int _rawDuration = 0;
    int _loopType = ANIMATION_LOOP_BACK;
    int _tweenEasing = 0;
    // Seconds per frame, whatever the display rate.
    float _animationInternal = 1.0f / 60.0f;
    int _durationTween = 0;
    float _currentFrame = 0.0f;
    int _curFrameIndex = 0;
    int _nextFrameIndex = 0;
    bool _isLoopBack = false;
};

}  // namespace armature
