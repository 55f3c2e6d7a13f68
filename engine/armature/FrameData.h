#pragma once
// A key frame of one bone's track: the pose (the BaseData fields) and what
// happens when the frame is reached. Times are in frames.
#include <string>

#include "armature/BaseData.h"
#include "base/Types.h"

namespace armature {

class FrameData : public BaseData {
public:
    FrameData() = default;
    ~FrameData() override;

    // Every BaseData field; from another frame also the duration, display
    // index, easing with its parameters, blend and tween flag. frameIndex and
    // the names are not copied.
    void copy(const BaseData* baseData) override;

    // Replaces the easing parameters with a copy of `count` floats (none for
    // a count of 0 or less).
    void setEasingParams(const float* params, int count);

    int frameIndex = 0;
    int duration = 1;
    int tweenEasing = 0;
    int easingParamCount = 0;
    float* easingParams = nullptr;
    bool isTween = true;
    int displayIndex = 0;
    ge::BlendFunc blendFunc = ge::BlendFunc::ALPHA_PREMULTIPLIED;
    std::string eventName;
    std::string movementName;
    std::string soundName;
    std::string soundEffectName;
};

}  // namespace armature
