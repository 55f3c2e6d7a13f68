#pragma once
// The transform and colour sample of the armature data: a bone's rest pose, a
// key frame's values and a sprite skin's own transform. Positions in points,
// skews in radians; colour channels are plain ints, never clamped here.
#include "base/Ref.h"
#include "base/Types.h"

namespace armature {

// What a bone's display entry shows.
enum class DisplayType : int { SPRITE = 0, ARMATURE = 1, PARTICLE = 2, NONE = 3 };

class BaseData : public ge::Ref {
public:
    BaseData() = default;
    ~BaseData() override = default;

    // Copies every field of the source.
    virtual void copy(const BaseData* node);
    // This record becomes to - from. Colours are differenced when any of the
    // three records uses colour. With limit, a skew beyond +-pi is brought
    // back by one turn; to's tweenRotate then adds whole turns to skewX and
    // takes them from skewY. zOrder and tweenRotate are left alone.
    virtual void subtract(BaseData* from, BaseData* to, bool limit);
    virtual void setColor(const ge::Color4B& color);
    // Each channel's low byte.
    virtual ge::Color4B getColor();

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    float skewX = 0.0f;
    float skewY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float tweenRotate = 0.0f;
    bool useColorInfo = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;

private:
    BaseData(const BaseData&) = delete;
    BaseData& operator=(const BaseData&) = delete;
};

}  // namespace armature
