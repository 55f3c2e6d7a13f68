#pragma once
// Plays the movements of an armature's animation data: starts the tweens of
// the bones a movement animates and hides the bones it does not, runs the
// movement-level clock (transition, then passes of the duration tween) to
// raise movement events and chain lists of movements, and delivers the frame
// events the tweens raise. Events are queued while the clocks run and
// delivered at the end of update, frame events first; a listener may play
// another movement or remove the armature, which lives until the frame ends.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "armature/AnimationData.h"
#include "armature/MovementData.h"
#include "armature/ProcessBase.h"
#include "base/RefPtr.h"
#include "base/Vector.h"

namespace armature {

class Armature;
class Bone;
class Tween;

enum class MovementEventType : int { START = 0, COMPLETE = 1, LOOP_COMPLETE = 2 };

// Member callbacks of a listening object.
using SEL_MovementEventCallFunc = void (ge::Ref::*)(Armature*, MovementEventType, const std::string&);
using SEL_FrameEventCallFunc = void (ge::Ref::*)(Bone*, const std::string&, int, int);

class ArmatureAnimation : public ProcessBase {
public:
    using MovementListener = std::function<void(Armature*, MovementEventType, const std::string&)>;
    // (bone, event name, origin frame index, current frame index)
    using FrameListener = std::function<void(Bone*, const std::string&, int, int)>;

    // A new autoreleased animation of the armature.
    static ArmatureAnimation* create(Armature* armature);

    ArmatureAnimation();
    ~ArmatureAnimation() override;

    virtual bool init(Armature* armature);

    // The speed of playback: the process scale is it times the movement's
    // own scale; bones' tweens and child armatures follow.
    virtual void setSpeedScale(float speedScale);
    virtual float getSpeedScale() const { return _speedScale; }

    // Plays the movement of that name. A transition of -1 takes the
    // movement's own length; a negative loop its own flag. An unknown name
    // is ignored with a log line.
    virtual void play(const std::string& animationName, int durationTo = -1, int loop = -1);
    // The movement at that place in the order they were read; an index
    // outside the list is ignored with a log line.
    virtual void playWithIndex(int animationIndex, int durationTo = -1, int loop = -1);
    // Each movement once, in order; a looping list starts over after the last.
    virtual void playWithNames(const std::vector<std::string>& movementNames, int durationTo = -1,
                               bool loop = true);
    virtual void playWithIndexes(const std::vector<int>& movementIndexes, int durationTo = -1, bool loop = true);
    // Into the main phase at that frame of the current movement, without
    // transition or frame events; nothing before a play or outside the
    // movement.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    void pause() override;
    void resume() override;
    void stop() override;
    // The movement clock, every running tween, then the queued events.
    void update(float dt) override;

    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return _animationData.get(); }
    virtual ge::Ref* getUserObject() const { return _userObject.get(); }
    virtual void setUserObject(ge::Ref* userObject) { _userObject = userObject; }

    // One listener of each form per kind; an empty one removes it.
    void setMovementEventCallFunc(ge::Ref* target, SEL_MovementEventCallFunc callFunc);
    void setFrameEventCallFunc(ge::Ref* target, SEL_FrameEventCallFunc callFunc);
    void setMovementEventCallFunc(MovementListener listener) { _movementEventListener = std::move(listener); }
    void setFrameEventCallFunc(FrameListener listener) { _frameEventListener = std::move(listener); }

    // Queue an event when a listener of its kind exists.
    void movementEvent(Armature* armature, MovementEventType type, const std::string& movementID);
    void frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex, int currentFrameIndex);

    // Plays the next entry of the active movement list.
    void updateMovementList();

    bool isIgnoreFrameEvent() const { return _ignoreFrameEvent; }
    void setIgnoreFrameEvent(bool ignore) { _ignoreFrameEvent = ignore; }
    const std::string& getCurrentMovementID() const { return _movementID; }
    MovementData* getCurrentMovementData() const { return _movementData; }
    int getMovementCount() const;
    const ge::Vector<Tween*>& getTweenList() const { return _tweenList; }

protected:
    void updateHandler() override;

    struct MovementEvent {
        Armature* armature;
        MovementEventType type;
        std::string movementID;
    };
    struct FrameEvent {
        Bone* bone;
        std::string frameEventName;
        int originFrameIndex;
        int currentFrameIndex;
    };

    void deliverEvents();
    bool hasMovementListener() const;
    bool hasFrameListener() const;

    ge::RefPtr<AnimationData> _animationData;
    float _speedScale = 1.0f;
    MovementData* _movementData = nullptr;
    Armature* _armature = nullptr;
    std::string _movementID;
    // Retained, in bone-dictionary order.
    ge::Vector<Tween*> _tweenList;
    bool _ignoreFrameEvent = false;
    std::deque<std::unique_ptr<FrameEvent>> _frameEventQueue;
    std::deque<std::unique_ptr<MovementEvent>> _movementEventQueue;

    std::vector<std::string> _movementList;
    bool _movementListLoop = false;
    int _movementListDurationTo = -1;
    size_t _movementIndex = 0;
    bool _onMovementList = false;

    ge::RefPtr<ge::Ref> _userObject;
    ge::Ref* _movementEventTarget = nullptr;
    SEL_MovementEventCallFunc _movementEventCallFunc = nullptr;
    ge::Ref* _frameEventTarget = nullptr;
    SEL_FrameEventCallFunc _frameEventCallFunc = nullptr;
    MovementListener _movementEventListener;
    FrameListener _frameEventListener;
};

}  // namespace armature
