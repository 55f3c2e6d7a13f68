#pragma once
// Plays an animation on a sprite: shows each frame when the progress through
// the current loop reaches the frame's split time, and announces frames that
// carry user information with a custom event.
#include <cstdint>
#include <vector>

#include "actions/ActionInterval.h"
#include "base/Value.h"

namespace ge {

class Animation;
class EventCustom;
class SpriteFrame;

class Animate : public ActionInterval {
public:
    // "GEAnimationFrameDisplayedNotification"
    static const char* const FRAME_DISPLAYED_EVENT;

    // The user data of the frame-displayed event.
    struct AnimationFrameDisplayedEventData {
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    static Animate* create(Animation* animation);

    ~Animate() override;

    bool initWithAnimation(Animation* animation);

    Animation* getAnimation() const { return _animation; }
    void setAnimation(Animation* animation);
    // Where each frame begins, as a fraction of one loop.
    const std::vector<float>& getSplitTimes() const { return _splitTimes; }

    Animate* clone() const override;
    // The frames (cloned) in reverse order.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Animate() = default;

    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    SpriteFrame* _origFrame = nullptr;
    unsigned int _executedLoops = 0;
    Animation* _animation = nullptr;
    EventCustom* _frameDisplayedEvent = nullptr;
    AnimationFrameDisplayedEventData _frameDisplayedEventInfo;

private:
    void setOriginalFrame(SpriteFrame* frame);
};

}  // namespace ge
