#pragma once
// Animates one bone through its key frames in one movement. On the shared
// clock it first blends the bone from its current pose into the movement
// (the transition, eased out as sin(p x pi/2)), then walks the key-frame
// timeline: it finds the two key frames around the played frame, eases the
// percent between them and writes position, skews, scales and colour into the
// bone's tween data; reaching a key frame switches the bone's display, z
// order, blend function and child armature movement and raises the frame's
// event. No allocation per step: the from and between records are reused.
#include "armature/FrameData.h"
#include "armature/MovementBoneData.h"
#include "armature/ProcessBase.h"

namespace armature {

class ArmatureAnimation;
class Bone;

// The frame tween easing that means "do not write the tween data".
constexpr int TWEEN_EASING_MAX = 10000;

class Tween : public ProcessBase {
public:
    // A new autoreleased tween of the bone.
    static Tween* create(Bone* bone);

    Tween() = default;
    ~Tween() override;

    virtual bool init(Bone* bone);

    // Plays the bone's track: a transition of durationTo frames from the
    // current pose, then the key frames; the clip's easing applies to spans
    // whose own easing is linear.
    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                      int tweenEasing);
    using ProcessBase::play;

    // Into the main phase at the frame, without a transition.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    virtual void setMovementBoneData(MovementBoneData* data) { _movementBoneData = data; }
    virtual MovementBoneData* getMovementBoneData() const { return _movementBoneData; }

    void setAnimation(ArmatureAnimation* animation) { _animation = animation; }
    ArmatureAnimation* getAnimation() const { return _animation; }

    // The span's record pair, for inspection.
    const FrameData* getFrom() const { return _from; }
    const FrameData* getBetween() const { return _between; }
    int getFrameTweenEasing() const { return _frameTweenEasing; }

protected:
    void updateHandler() override;

    // The eased percent within the current span at the clock percent,
    // finding a new span when the played frame has left the current one.
    virtual float updateFrameData(float currentPercent);
    // from becomes the span's start values and between the change to to's.
    // A hidden end (display index below 0) holds the visible one's values.
    virtual void setBetween(FrameData* from, FrameData* to, bool limit = true);
    // from + percent x between into node (the tween data when null).
    virtual FrameData* tweenNodeTo(float percent, FrameData* node = nullptr);
    virtual void tweenColorTo(float percent, FrameData* node);
    // The key frame's display, z order, blend and child movement.
    virtual void arriveKeyFrame(FrameData* keyFrame);

    // Every key frame of the track, in time order.
    const ge::Vector<FrameData*>& frames() const { return _movementBoneData->frameList; }

    MovementBoneData* _movementBoneData = nullptr;
    FrameData* _tweenData = nullptr;
    FrameData* _from = nullptr;
    FrameData* _between = nullptr;
    Bone* _bone = nullptr;
    int _frameTweenEasing = 0;
    int _betweenDuration = 0;
    int _totalDuration = 0;
    int _fromIndex = 0;
    int _toIndex = 0;
    ArmatureAnimation* _animation = nullptr;
    bool _passLastFrame = false;
};

}  // namespace armature
