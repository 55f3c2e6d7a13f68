#pragma once
// An ordered list of animation frames, the length of one delay unit in
// seconds and how many times the frame action plays the list.
#include <cstdint>

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "sprites/AnimationFrame.h"

namespace ge {

class SpriteFrame;

class Animation : public Ref, public Clonable {
public:
    // One frame of one unit per sprite frame.
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f,
                                             uint32_t loops = 1);
    // The frames are shared, not copied.
    static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit, uint32_t loops = 1);

    ~Animation() override;

    // The same frame objects, delay, loops and restore flag.
    Animation* clone() const override;

    // totalDelayUnits × delayPerUnit, in seconds.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    uint32_t getLoops() const { return _loops; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }

protected:
    Animation() = default;

private:
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    float _totalDelayUnits = 0.0f;
    float _delayPerUnit = 0.0f;
    Vector<AnimationFrame*> _frames;
    bool _restoreOriginalFrame = false;
    uint32_t _loops = 1;
};

}  // namespace ge
